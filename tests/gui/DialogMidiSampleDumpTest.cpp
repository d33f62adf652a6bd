/*
 * Drives the MIDI sample dump dialog against a software instrument on the loop-back ports, which
 * are the last entries of the device lists. Instrument opens the opposite ends of those ports. Its
 * RunWith alternates the dialog's event loop with pumping the instrument's own DumpSender or
 * DumpReceiver until both sides stop. The fixture points the program-wide MIDI settings at the
 * loop-back before each test. The tests cover the controls and the remembered channel and sample
 * number, a send and a receive end to end, Abort and closing sending a Cancel handshake, and
 * refusal of out-of-range numbers.
 */
#include "DialogTestSupport.h"

#include "core/SampleDump.h"
#include "devices/DumpReceiver.h"
#include "devices/DumpSender.h"
#include "devices/MidiDevice.h"
#include "dialogs/MidiSampleDumpDialog.h"
#include "formats/RamProjectFile.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <filesystem>

using namespace twr;

namespace twrtest {
namespace {

// Index of the last device name for the direction. The first test checks that the last entries in
// the dialog's lists are the loop-back names, and the fixture stores this index as the chosen
// device.
std::int32_t LoopIndex(MidiDirection direction)
{
    return static_cast<std::int32_t>(MidiDeviceNames(direction).size()) - 1;
}

// The instrument on the other side of the loop-back: its own ports, pumped
// between turns of the dialog's event loop.
class Instrument {
public:
    Instrument()
    {
        std::string error;
        in = OpenMidiInput(LoopIndex(MidiDirection::Input), error);
        out = OpenMidiOutput(LoopIndex(MidiDirection::Output), error);
    }
    // Runs the event loop until the dialog's transfer and the instrument's
    // (when given) have ended.
    void RunWith(MidiSampleDumpDialog& dialog, DumpTransfer* transfer)
    {
        // The loop is bounded at 20000 turns, so a stuck transfer ends it instead of hanging the
        // test. Each turn processes events for up to 5 ms, lets the instrument's transfer react to
        // whatever reached its input, then sleeps 200 µs. With no transfer given, only the
        // dialog's state is waited on.
        for (int i = 0; i < 20000 && (dialog.Transferring() || (transfer && transfer->Running())); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (transfer)
                PumpDumpTransfer(*transfer, *in, DumpClock::now());
            QThread::usleep(200);
        }
    }
    std::unique_ptr<MidiInput> in;
    std::unique_ptr<MidiOutput> out;
};

class DialogMidiSampleDumpTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Both sides of every test use the loop-back, so the dialog opens its ports from these
        // settings.
        gSettings.midiInDevice = LoopIndex(MidiDirection::Input);
        gSettings.midiOutDevice = LoopIndex(MidiDirection::Output);
    }
    static void Click(QWidget* dialog, const char* name) { Control<QAbstractButton>(dialog, name)->click(); }
    // "183" is the label whose text shows the remaining block count or the transfer's final
    // status.
    static QString Blocks(QWidget* dialog) { return Control<QLabel>(dialog, "183")->text(); }
};

TEST_F(DialogMidiSampleDumpTest, ShowsItsControlsAndKeepsChoicesAndNumbers)
{
    // Both lists start at the first device, so picking the last entry below is a visible change.
    gSettings.midiInDevice = 0;
    gSettings.midiOutDevice = 0;
    {
        MidiSampleDumpDialog dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), "MIDI Sample Dump");
        auto* in = Control<QComboBox>(&dialog, "178");
        auto* out = Control<QComboBox>(&dialog, "179");
        EXPECT_EQ(in->itemText(in->count() - 1), kMidiLoopInputName);
        EXPECT_EQ(out->itemText(out->count() - 1), kMidiLoopOutputName);
        for (const auto& [name, text] :
             {std::pair{"8", "Receive Dump"}, {"4", "Send Dump"}, {"3", "Abort Dump"}, {"1", "OK"}})
            EXPECT_EQ(Control<QAbstractButton>(&dialog, name)->text(), text);
        EXPECT_EQ(Blocks(&dialog), "Blocks");
        EXPECT_FALSE(Control<QAbstractButton>(&dialog, "3")->isEnabled()) << "nothing to abort";

        in->setCurrentIndex(in->count() - 1);
        out->setCurrentIndex(out->count() - 1);
        EXPECT_EQ(gSettings.midiInDevice, in->count() - 1) << "stored at once";
        EXPECT_EQ(gSettings.midiOutDevice, out->count() - 1);
        // The channel text " 12x" reads as 12 and "-3" reads as -3: the parse drops the space and
        // the trailing letter but keeps a leading minus. Channel and SampleNumber are static, so
        // they hold after the dialog closes.
        Control<QLineEdit>(&dialog, "180")->setText(" 12x");
        Control<QLineEdit>(&dialog, "181")->setText("-3");
        EXPECT_EQ(MidiSampleDumpDialog::Channel(), 12);
        EXPECT_EQ(MidiSampleDumpDialog::SampleNumber(), -3);
        Control<QLineEdit>(&dialog, "181")->setText("300");
    }
    // A second dialog shows the last values entered, 12 and 300, not the -3 read earlier.
    MidiSampleDumpDialog again(nullptr);
    EXPECT_EQ(Control<QLineEdit>(&again, "180")->text(), "12");
    EXPECT_EQ(Control<QLineEdit>(&again, "181")->text(), "300");
    // Channel and sample number outlive the dialog, so they are set back to 0 for the tests that
    // follow.
    Control<QLineEdit>(&again, "180")->setText("0");
    Control<QLineEdit>(&again, "181")->setText("0");
}

TEST_F(DialogMidiSampleDumpTest, SendsTheProjectToAnInstrumentWithoutFreezing)
{
    // The project has 1001 frames at 16 bits, and the range 10..500 becomes the dump's loop
    // points.
    Project* project = NewProject({.length = 1001, .bits = 16, .sampleRate = 22050});
    const Samples samples = Pattern(1001);
    WriteTrack(GetTrack(project, 0), samples);
    project->currentRange.start = 10;
    project->currentRange.end = 500;
    MidiSampleDumpDialog dialog(project);
    Instrument instrument;
    // The receiver answers on the instrument's output, which the dialog reads. It is started
    // before the click so it is already waiting for the dump header.
    DumpReceiver receiver(0, 0, *instrument.out);
    receiver.Start(DumpClock::now());
    Click(&dialog, "4");
    ASSERT_TRUE(dialog.Transferring());
    EXPECT_FALSE(Control<QAbstractButton>(&dialog, "4")->isEnabled());
    EXPECT_TRUE(Control<QAbstractButton>(&dialog, "3")->isEnabled());
    // 26 is the packet count for 1001 samples at 40 per packet: 16-bit samples take three bytes
    // each of a 120-byte sample dump packet, and 1001 / 40 = 25.025 rounds up to 26.
    EXPECT_EQ(Blocks(&dialog), "still 26 blocks");
    instrument.RunWith(dialog, &receiver);

    EXPECT_THAT(Messages(), testing::ElementsAre("Transmission (Send) succesfully finished"));
    EXPECT_EQ(Blocks(&dialog), "still 0 blocks");
    EXPECT_TRUE(Control<QAbstractButton>(&dialog, "4")->isEnabled());
    std::optional<DumpSample> got = receiver.TakeSample();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->samples, samples);
    // The rate travels as a sample period in nanoseconds and comes back as 22050 through
    // DumpRateForPeriod.
    EXPECT_EQ(DumpRateForPeriod(got->header.periodNs), 22050);
    EXPECT_EQ(got->header.loopStart, 10);
    // The range end of 500 arrives as loop end 499, one less, while the start of 10 passes
    // unchanged.
    EXPECT_EQ(got->header.loopEnd, 499);
}

TEST_F(DialogMidiSampleDumpTest, AReceivedSampleIsNamedSavedAndHandedOn)
{
    Project* project = NewProject({.length = 10});
    DumpSample sample;
    sample.header.bits = 12;
    sample.header.length = 700;
    // The header carries the rate as a period, and DumpPeriodForRate turns 32000 Hz into it.
    sample.header.periodNs = DumpPeriodForRate(32000);
    sample.header.loopType = DumpLoopType::Forward;
    sample.header.loopStart = 100;
    sample.header.loopEnd = 599;
    sample.samples = Pattern(700, 12);
    MidiSampleDumpDialog dialog(project);
    quint64 received = 0;
    // Captures the serial of the project the dialog hands on, which is looked up with
    // FindProjectBySerial below.
    QObject::connect(&dialog, &MidiSampleDumpDialog::ProjectReceived, [&](quint64 serial) { received = serial; });
    const std::string path = TempPath() + "/Dumped.rap";
    // The file dialog opens once the last packet is in: look for it until then.
    QTimer watch;
    QString title;
    // Each tick checks whether a file dialog is the active modal widget. If so, it records the
    // title, selects the temporary path and accepts, which lets the modal dialog return without a
    // user.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            title = files->windowTitle();
            files->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(files)->accept();
        }
    });
    watch.start(5);
    Instrument instrument;
    DumpSender sender(sample, *instrument.out);
    // Receive is clicked before the sender starts, so the dialog is listening when the header goes
    // out.
    Click(&dialog, "8");
    sender.Start(DumpClock::now());
    instrument.RunWith(dialog, &sender);

    EXPECT_EQ(sender.Text(), "Transmission (Send) succesfully finished");
    EXPECT_THAT(Messages(), testing::ElementsAre("Transmission (Receive) succesfully finished"));
    EXPECT_EQ(title, "Load Dump as...");
    Project* made = FindProjectBySerial(received);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->name, "Dumped.rap");
    EXPECT_EQ(ReadTrack(GetTrack(made, 0)), sample.samples);
    EXPECT_EQ(made->sampleRate, 32000);
    EXPECT_EQ(made->currentRange.start, 100);
    // The loop end of 599 comes back as a range end of 600, one more, the reverse of the send
    // test.
    EXPECT_EQ(made->currentRange.end, 600);
    FreeProject(made);
    // The saved .rap file, loaded on its own, holds the same samples.
    ProjectPtr loaded(LoadRamProjectFile(path.c_str()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ReadTrack(GetTrack(loaded.get(), 0)), sample.samples);
}

TEST_F(DialogMidiSampleDumpTest, AbortAndClosingStopTheTransferWithACancel)
{
    Project* project = NewProject({.length = 1000});
    Instrument instrument;
    // Drains every message waiting on the instrument's input and reports whether any of them
    // decodes as a Cancel handshake. Draining also empties the queue, so each call sees only what
    // was sent since the previous one.
    const auto cancelSeen = [&] {
        bool seen = false;
        while (std::optional<MidiMessage> m = instrument.in->Take()) {
            DumpHandshake h;
            seen = seen || (DecodeDumpHandshake(*m, h) == DumpDecode::Ok && h.type == DumpMessage::Cancel);
        }
        return seen;
    };
    MidiSampleDumpDialog dialog(project);
    // No receiver answers here and the event loop is not run, so the send is still in progress
    // when Abort is pressed.
    Click(&dialog, "4");
    ASSERT_TRUE(dialog.Transferring());
    Click(&dialog, "3");
    EXPECT_FALSE(dialog.Transferring());
    EXPECT_TRUE(cancelSeen());
    EXPECT_TRUE(Control<QAbstractButton>(&dialog, "4")->isEnabled());
    EXPECT_EQ(Blocks(&dialog), "Transmission (Send) aborted");

    // Receiving is aborted the same way, and the label then names the receive direction.
    Click(&dialog, "8");
    ASSERT_TRUE(dialog.Transferring());
    Click(&dialog, "3");
    EXPECT_TRUE(cancelSeen());
    EXPECT_EQ(Blocks(&dialog), "Transmission (Receive) aborted");

    Click(&dialog, "8");
    ASSERT_TRUE(dialog.Transferring());
    // Closing with reject while receiving ends the transfer too, and sends a Cancel like Abort
    // does.
    dialog.reject();
    EXPECT_FALSE(dialog.Transferring());
    EXPECT_TRUE(cancelSeen());
    EXPECT_THAT(Messages(), testing::IsEmpty()) << "the user stopped it: no message";
}

TEST_F(DialogMidiSampleDumpTest, NumbersOutsideTheStandardStartNothing)
{
    Project* project = NewProject({.length = 1000});
    MidiSampleDumpDialog dialog(project);
    Instrument instrument;
    // Channel 200 is above 127, so Send is refused with the first message.
    Control<QLineEdit>(&dialog, "180")->setText("200");
    Click(&dialog, "4");
    Control<QLineEdit>(&dialog, "180")->setText("0");
    // Sample number 20000 is above 16383, so Receive is refused with the second message. 127 and
    // 16383 are the largest values that 7 and 14 data bits hold.
    Control<QLineEdit>(&dialog, "181")->setText("20000");
    Click(&dialog, "8");
    EXPECT_FALSE(dialog.Transferring());
    EXPECT_THAT(Messages(), testing::ElementsAre("Please enter an integer between 0 and 127.",
                                                 "Please enter an integer between 0 and 16383."));
    EXPECT_FALSE(instrument.in->Take()) << "nothing was sent";
    Control<QLineEdit>(&dialog, "181")->setText("0");
}

} // namespace
} // namespace twrtest
