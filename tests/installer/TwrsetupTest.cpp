// Runs the twrsetup program on an install source tree made for the test, with
// HOME and the XDG directories inside a scratch directory.

#include "InstallerTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using insttest::ReadFileBytes;
using insttest::WriteFileBytes;
namespace fs = std::filesystem;

// The four example projects that every install patches; SourcesOf and the twrtool check later read
// the patched copies of each of them.
constexpr std::array kExamples{"house.vip", "shuffle.vip", "synth1.vip", "synth2.vip"};
// The path text that each example carries in its media link field. The escaped backslash makes it
// the six characters C, colon, backslash, R, A, P, which must be gone after installing.
constexpr std::string_view kPlaceholder = "C:\\RAP";

// A minimal virtual project: one empty track, no ranges or cursors, and the
// placeholder in the media link file name of the settings block.
std::string MinimalVirtualProject()
{
    // Layout: eight magic bytes, then seven little-endian int32 fields, then the settings block.
    // The track count lands at offset 8 and the first track's object count at 16, the offsets
    // SourcesOf reads. The placeholder ends up at 36 + 212 = 248.
    std::string bytes = "VORNPLAY";
    // Appends v low byte first, so 22050 (0x5622) becomes 0x22, 0x56, 0x00, 0x00.
    auto int32 = [&](std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    int32(1);     // tracks
    int32(0);     // length
    int32(0);     // objects of track 0
    int32(22050); // rate
    int32(0);     // ranges
    int32(0);     // discarded ranges
    int32(0);     // cursors
    // A 348-byte settings block, zero apart from the first byte and the placeholder at offset 212.
    // The zeros after the placeholder end its text.
    std::string settings(348, '\0');
    settings[0] = 1; // sections shown
    settings.replace(212, kPlaceholder.size(), kPlaceholder);
    return bytes + settings;
}

// Reads a little-endian int32 by shifting in the bytes from the highest (at + 3) down to the
// lowest. For the bytes 0x22 0x56 0x00 0x00 this gives 22050. bytes.at throws std::out_of_range
// when the data is shorter than at + 4.
std::int32_t Int32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(bytes.at(at + static_cast<std::size_t>(i)));
    return static_cast<std::int32_t>(v);
}

// The source project names of the objects of a virtual project file.
std::vector<std::string> SourcesOf(const std::string& vip)
{
    // Each object record is 342 bytes, and its source name starts 212 bytes in. c_str() cuts the
    // name at its first NUL, so a name without one takes all 130 remaining bytes.
    constexpr std::size_t kRecord = 342;
    std::vector<std::string> names;
    std::size_t at = 16;
    // Tracks are laid out back to back: each object count is followed by its records, so the next
    // count sits right after the last record. The minimal project has no objects and gives an
    // empty list.
    for (std::int32_t t = 0; t < Int32At(vip, 8); ++t) {
        const std::int32_t count = Int32At(vip, at);
        at += 4;
        for (std::int32_t i = 0; i < count; ++i, at += kRecord)
            names.push_back(vip.substr(at + 212, kRecord - 212).c_str());
    }
    return names;
}

// Members are initialised in declaration order: scratch before root, and home before config and
// data. Moving one up would build paths from members not yet set. Each test gets its own scratch
// directory.
class Twrsetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(program)) << program;
        StageSource();
        // The program sees HOME and the XDG directories inside the scratch directory, so the
        // settings file, launchers and menus it writes land there and can be checked.
        env.insert("HOME", QString::fromStdString(home.string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString(data.string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        // The single-instance test looks for twrsetup.lock here. Mode 0700 is what the XDG base
        // directory spec asks of the runtime directory.
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
    }

    // The source tree: the shipped files, what the build staged (the real
    // program and examples) and stand-ins for whatever is still missing.
    void StageSource()
    {
        const fs::path shipped = insttest::SourceDirectory() / "installer/files";
        ASSERT_TRUE(fs::exists(shipped / "TWRSETUP.INF")) << shipped;
        fs::create_directories(source);
        fs::copy(shipped, source, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        // Everything the build staged except the twrsetup binary overrides the shipped copies.
        // With the error code, a missing staged directory gives no entries instead of throwing.
        const fs::path staged = insttest::BuildProgram("setup-source");
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(staged, ec)) {
            if (entry.path().filename() != "twrsetup")
                fs::copy_file(entry.path(), source / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
        // When the build staged no twr4, a shell script that exits 0 takes its place. It is
        // owner-executable, so the test can check that the installed copy keeps its exec bit.
        if (!fs::exists(source / "twr4")) {
            WriteFileBytes(source / "twr4", "#!/bin/sh\nexit 0\n");
            fs::permissions(source / "twr4", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
        }
        for (const char* vip : kExamples) {
            if (!fs::exists(source / vip))
                WriteFileBytes(source / vip, MinimalVirtualProject());
        }
        for (const char* rap : {"kick.rap", "snare.rap", "hihat.rap", "clap.rap", "bass.rap", "pad.rap", "lead.rap"}) {
            if (!fs::exists(source / rap))
                WriteFileBytes(source / rap, "VORNSAMR");
        }
    }

    // Runs without real dialogs. --trace prints one "dialog <id> <event>" line per dialog, which
    // the tests compare. Answers, when given, are written to root/answers.txt, replacing any
    // earlier file; the extra arguments come last.
    insttest::ProgramRun Setup(const QStringList& extra, const std::string& answers = {})
    {
        QStringList args{"--unattended", "--trace", "--source", QString::fromStdString(source.string())};
        if (!answers.empty()) {
            WriteFileBytes(root / "answers.txt", answers);
            args << "--answers" << QString::fromStdString((root / "answers.txt").string());
        }
        return insttest::RunProgram(program, args + extra, env);
    }

    // The installer puts the program in dest/VORN and the projects in projects/RAP, HDP and VIP,
    // as the first test checks.
    QStringList Directories() const
    {
        return {"--dest", QString::fromStdString((root / "apps").string()), "--projects",
                QString::fromStdString((root / "proj").string())};
    }

    insttest::ScratchDirectory scratch;
    fs::path root = scratch.Path();
    fs::path source = root / "source";
    fs::path home = root / "home";
    fs::path config = home / ".config";
    fs::path data = home / ".local/share";
    fs::path runtime = root / "run";
    fs::path program = insttest::BuildProgram("twrsetup");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

// Without an answer file, each of the three dialogs in the trace ends with CONTINUE and the
// install exits 0.
TEST_F(Twrsetup, InstallsProgramProjectsSettingsAndLaunchers)
{
    // Settings of an earlier installation: only the four directory keys change.
    WriteFileBytes(
        config / "TWR4.INI",
        "[Factors]\nRamBuffer=65536\nEchoDelay=450\n\n[Paths]\nHDDirectory=/old/HDP\nImportDirectory=/mine\n");

    const auto run = Setup(Directories());
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "dialog 100 CONTINUE\ndialog 300 CONTINUE\ndialog 700 CONTINUE\n");

    const fs::path vorn = root / "apps/VORN";
    const fs::path rap = root / "proj/RAP";
    const fs::path vip = root / "proj/VIP";
    for (const fs::path& d : {vorn, rap, root / "proj/HDP", vip})
        EXPECT_TRUE(fs::is_directory(d)) << d;
    for (const char* name : {"twr4", "Twr-Demo.txt", "tonewright.svg"})
        EXPECT_EQ(ReadFileBytes(vorn / name), ReadFileBytes(source / name)) << name;
    // The copied twr4 keeps its owner exec bit.
    EXPECT_TRUE((fs::status(vorn / "twr4").permissions() & fs::perms::owner_exec) != fs::perms::none);
    // The help text is optional: it is installed exactly when the source tree has it.
    EXPECT_EQ(fs::exists(vorn / "twrhelp.txt"), fs::exists(source / "twrhelp.txt"));
    EXPECT_EQ(ReadFileBytes(rap / "kick.rap"), ReadFileBytes(source / "kick.rap"));

    // Each example now names the RAM-project directory instead of the placeholder.
    const std::string patch = rap.string() + "/" + std::string(1, '\0');
    // For each example the placeholder offset is found in the source. The installed copy must keep
    // its size, have the patch (RAP path, slash, NUL) at that offset, and keep every byte before
    // the offset and from offset + 120 on. Bytes between the end of the patch and offset + 120 are
    // not compared.
    for (const char* name : kExamples) {
        const std::string before = ReadFileBytes(source / name);
        const std::string after = ReadFileBytes(vip / name);
        const auto at = before.find(kPlaceholder);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_EQ(after.size(), before.size()) << name;
        EXPECT_EQ(after.find(kPlaceholder), std::string::npos) << name;
        EXPECT_EQ(after.substr(at, patch.size()), patch) << name;
        EXPECT_EQ(after.substr(at + 120), before.substr(at + 120)) << name << ": bytes behind the field";
        EXPECT_EQ(after.substr(0, at), before.substr(0, at)) << name;
        // Every object's source name must exist as a file in the RAM-project directory. For the
        // minimal examples the list is empty.
        for (const std::string& used : SourcesOf(after))
            EXPECT_TRUE(fs::exists(rap / used)) << name << " uses " << used;
    }

    // Each expected key must appear followed by a newline. PlayListDirectory and VipDirectory both
    // point at VIP. RamBuffer, EchoDelay and ImportDirectory keep their old values, and NormFaktor
    // and UndoSteps must be present although the old file lacked them.
    const std::string ini = ReadFileBytes(config / "TWR4.INI");
    for (const std::string& line :
         {"HDDirectory=" + (root / "proj/HDP").string(), "RamDirectory=" + rap.string(),
          "PlayListDirectory=" + vip.string(), "VipDirectory=" + vip.string(), std::string("RamBuffer=65536"),
          std::string("EchoDelay=450"), std::string("ImportDirectory=/mine"), std::string("NormFaktor=100"),
          std::string("UndoSteps=20")})
        EXPECT_NE(ini.find(line + "\n"), std::string::npos) << line << "\n" << ini;
    // The old HDDirectory value must be fully replaced, not left beside the new one.
    EXPECT_EQ(ini.find("/old/HDP"), std::string::npos);

    EXPECT_EQ(ReadFileBytes(vorn / "LOGFILE.TXT"),
              "\n  User chose as destination directory: " + vorn.string() + "\n\n");

    // Each installed file gets a .desktop launcher in the XDG data applications directory with a
    // quoted Exec line. Text files open through xdg-open. The merged menu must name each launcher
    // in a Filename element.
    const fs::path applications = data / "applications";
    struct Launcher {
        const char* file;
        std::string exec;
    };
    const Launcher launchers[] = {
        {"tonewright-VORN-Tonewright-Demo.desktop", "Exec=\"" + (vorn / "twr4").string() + "\"\n"},
        {"tonewright-VORN-TwrHelp.txt.desktop", "Exec=\"xdg-open\" \"" + (vorn / "twrhelp.txt").string() + "\"\n"},
        {"tonewright-VORN-Twr-Demo.txt.desktop", "Exec=\"xdg-open\" \"" + (vorn / "Twr-Demo.txt").string() + "\"\n"},
    };
    const std::string menu = ReadFileBytes(config / "menus/applications-merged/tonewright-VORN.menu");
    for (const Launcher& l : launchers) {
        EXPECT_NE(ReadFileBytes(applications / l.file).find(l.exec), std::string::npos) << l.file;
        EXPECT_NE(menu.find(std::string("<Filename>") + l.file + "</Filename>"), std::string::npos) << l.file;
    }
    EXPECT_TRUE(fs::exists(data / "desktop-directories/tonewright-VORN.directory"));

    // The engine reads the patched examples (when twrtool offers "info").
    const fs::path twrtool = insttest::BuildProgram("twrtool");
    if (fs::exists(twrtool)) {
        for (const char* name : kExamples) {
            const auto info =
                insttest::RunProgram(twrtool, {"info", QString::fromStdString((vip / name).string())}, env);
            if (info.err.find("unknown command 'info'") != std::string::npos)
                break;
            EXPECT_EQ(info.exitCode, 0) << name << ": " << info.out << info.err;
            // Every object found its source in the RAM-project directory.
            const QJsonObject project = QJsonDocument::fromJson(QByteArray::fromStdString(info.out)).object();
            EXPECT_TRUE(project.value("messages").toArray().isEmpty()) << name << ": " << info.out;
            std::size_t objects = 0;
            for (const QJsonValue track : project.value("objects").toArray()) {
                for (const QJsonValue object : track.toArray()) {
                    ++objects;
                    EXPECT_EQ(object.toObject().value("hotspot").toInt(), 0) << name;
                }
            }
            EXPECT_EQ(objects, SourcesOf(ReadFileBytes(vip / name)).size()) << name;
        }
    }
}

TEST_F(Twrsetup, ADestinationWithATrailingSlashGivesTheSameProgramDirectory)
{
    // Both runs share one scratch directory, so the second overwrites the first. The log and
    // RamDirectory must show apps/VORN and proj/RAP either way, with no doubled slash.
    for (const std::string& dest : {(root / "apps").string(), (root / "apps").string() + "/"}) {
        const auto run = Setup(
            {"--dest", QString::fromStdString(dest), "--projects", QString::fromStdString((root / "proj").string())});
        ASSERT_EQ(run.exitCode, 0) << dest << run.err;
        EXPECT_EQ(ReadFileBytes(root / "apps/VORN/LOGFILE.TXT"),
                  "\n  User chose as destination directory: " + (root / "apps/VORN").string() + "\n\n")
            << dest;
        EXPECT_NE(ReadFileBytes(config / "TWR4.INI").find("RamDirectory=" + (root / "proj/RAP").string() + "\n"),
                  std::string::npos);
    }
}

TEST_F(Twrsetup, TheDialogsFollowTheUsersAnswers)
{
    // With the leading slash the path is 257 characters long. Tests use it as a directory the
    // installer rejects.
    const std::string tooLong(256, 'x');
    struct Case {
        const char* what;
        std::string answers;
        QStringList extra;
        int exitCode;
        const char* dialogs;
    };
    // In the answers, "<id> <event>" answers a dialog and an indented "Key=value" line sets a
    // field of the dialog before it. Once the answers run out, the trace shows CONTINUE for each
    // further dialog, except in the last case. Exit code 2 goes with the 600 dialog that ends a
    // cancelled install.
    const Case cases[] = {
        {"an invalid project directory shows 6400 and then the destinations again",
         "100 CONTINUE\n300 CONTINUE\n  EditTextOut3=relative/projects\n",
         {},
         0,
         "100 CONTINUE|300 CONTINUE|6400 CONTINUE|300 CONTINUE|700 CONTINUE"},
        {"6400 is shown again while it reports REACTIVATE",
         "100 CONTINUE\n300 CONTINUE\n  EditTextOut=/" + tooLong + "\n6400 REACTIVATE\n",
         {},
         0,
         "100 CONTINUE|300 CONTINUE|6400 REACTIVATE|6400 CONTINUE|300 CONTINUE|700 CONTINUE"},
        {"BACK returns to the welcome dialog",
         "100 CONTINUE\n300 BACK\n",
         {},
         0,
         "100 CONTINUE|300 BACK|100 CONTINUE|300 CONTINUE|700 CONTINUE"},
        {"EXIT in the destinations asks, and going on shows them again",
         "100 CONTINUE\n300 EXIT\n200 REACTIVATE\n200 BACK\n200 CONTINUE\n",
         {},
         0,
         "100 CONTINUE|300 EXIT|200 REACTIVATE|200 BACK|200 CONTINUE|300 CONTINUE|700 CONTINUE"},
        {"leaving the welcome dialog asks to quit",
         "100 EXIT\n200 CONTINUE\n100 BACK\n200 EXIT\n",
         {},
         2,
         "100 EXIT|200 CONTINUE|100 BACK|200 EXIT|600 CONTINUE"},
        {"a scripted install with an invalid directory ends as cancelled",
         "",
         {"--settings", QString::fromStdString("/" + tooLong)},
         2,
         "100 CONTINUE|300 CONTINUE|6400 CONTINUE|300 EXIT|200 EXIT|600 CONTINUE"},
    };
    for (const Case& c : cases) {
        const auto run = Setup(Directories() + c.extra, c.answers);
        ASSERT_TRUE(run.finished) << c.what;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.err;
        std::string dialogs;
        std::size_t start = 0;
        // Joins the text after each "dialog " prefix (7 characters) with "|", so "dialog 100
        // CONTINUE\ndialog 300 BACK\n" becomes "100 CONTINUE|300 BACK".
        while ((start = run.out.find("dialog ", start)) != std::string::npos) {
            const auto end = run.out.find('\n', start);
            dialogs += (dialogs.empty() ? "" : "|") + run.out.substr(start + 7, end - start - 7);
            start = end;
        }
        EXPECT_EQ(dialogs, c.dialogs) << c.what;
        // The program file exists only after a successful run. Removing apps gives the next case a
        // fresh destination, though the settings and project directories carry over.
        EXPECT_EQ(fs::exists(root / "apps/VORN/twr4"), c.exitCode == 0) << c.what;
        fs::remove_all(root / "apps");
    }
}

TEST_F(Twrsetup, AWrongCommandLineIsRefusedBeforeAnythingHappens)
{
    WriteFileBytes(root / "bad-answers.txt", "100 CONTINUE\n300 GO\n");
    WriteFileBytes(root / "orphan-answers.txt", "  EditTextOut=/x\n");
    const std::string bad = (root / "bad-answers.txt").string();
    const std::string orphan = (root / "orphan-answers.txt").string();
    struct Case {
        QStringList args;
        const char* message;
    };
    // Each case must end with exit code 64 (EX_USAGE in sysexits.h), its message and the usage
    // text on standard error. Errors in the answer file name the file and the line, such as
    // bad-answers.txt:2 for the unknown event GO.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--unattended", "--dest"}, "option --dest needs a value"},
        {{"--answers", QString::fromStdString(bad)}, "--answers needs --unattended"},
        {{"--unattended", "--answers", QString::fromStdString(bad)}, "bad-answers.txt:2: the event is one of"},
        {{"--unattended", "--answers", QString::fromStdString(orphan)}, "orphan-answers.txt:1: expected"},
        {{"--unattended", "--answers", QString::fromStdString((root / "none.txt").string())},
         "cannot read the answer file"},
    };
    for (const Case& c : cases) {
        const auto run = insttest::RunProgram(program, c.args, env);
        EXPECT_EQ(run.exitCode, 64) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Usage: twrsetup"), std::string::npos);
    }
    // SetUp creates no home directory, so a .config here would mean a refused run had started
    // writing settings.
    EXPECT_FALSE(fs::exists(home / ".config"));
    const auto help = insttest::RunProgram(program, {"--help"}, env);
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 only matches at the start, so this checks that standard output begins
    // with the usage text.
    EXPECT_EQ(help.out.rfind("Usage: twrsetup", 0), 0u);
}

TEST_F(Twrsetup, AMissingInfFileEndsWithTheFailureDialog)
{
    // Without the INF file the run fails before copying anything: a message box, then failure
    // dialog 400, exit code 1 and no apps directory.
    fs::remove(source / "TWRSETUP.INF");
    const auto run = Setup(Directories());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "box Tonewright-Install: Failed to read " + (source / "TWRSETUP.INF").string() +
                           "\ndialog 400 CONTINUE\n");
    EXPECT_FALSE(fs::exists(root / "apps"));
}

TEST_F(Twrsetup, AFileThatCannotBeCopiedShowsTheApiErrorAndTheFailureDialog)
{
    // The missing file makes the copy step fail. The box names the API call and the file before
    // dialog 400 is shown.
    fs::remove(source / "Twr-Demo.txt");
    const auto run = Setup(Directories());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("box Twr-Setup API Error: Failed: CopyFilesInCopyList (" +
                           (source / "Twr-Demo.txt").string() + ")\ndialog 400 CONTINUE\n"),
              std::string::npos)
        << run.out;

    // Without --trace the box still reaches standard error.
    const auto quiet = insttest::RunProgram(
        program, QStringList{"--unattended", "--source", QString::fromStdString(source.string())} + Directories(), env);
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_EQ(quiet.out, "");
    EXPECT_NE(quiet.err.find("Twr-Setup API Error: Failed: CopyFilesInCopyList ("), std::string::npos) << quiet.err;
}

TEST_F(Twrsetup, ASecondInstanceEndsAtOnceWhileTheFirstRuns)
{
    QProcess first;
    QProcessEnvironment firstEnv = env;
    firstEnv.insert("QT_QPA_PLATFORM", "offscreen");
    first.setProcessEnvironment(firstEnv);
    // Without --unattended the first instance shows real dialogs, so it gets the offscreen
    // platform and stays in its welcome dialog until it is killed.
    first.start(QString::fromStdString(program.string()), {"--source", QString::fromStdString(source.string())});
    ASSERT_TRUE(first.waitForStarted(10000));

    // Wait until the first instance holds its lock (it then waits in its welcome dialog).
    const std::string lock = (runtime / "twrsetup.lock").string();
    bool held = false;
    // Polls up to 200 times, 50 ms apart (about 10 s). The file is opened without O_CREAT, so the
    // test never creates it. A failed non-blocking exclusive flock means the first instance holds
    // it. A lock this side does get goes away with close.
    for (int i = 0; i < 200 && !held; ++i) {
        const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
        }
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(held) << "the first instance never took its lock";

    const auto second = Setup(Directories());
    EXPECT_TRUE(second.finished);
    // The second instance ends with exit code 3, shows no dialog and installs nothing.
    EXPECT_EQ(second.exitCode, 3) << second.out << second.err;
    EXPECT_EQ(second.out, "") << "the second instance showed no dialog";
    EXPECT_FALSE(fs::exists(root / "apps"));

    // A flock lock goes away when its holder's descriptors close, which killing the process does,
    // so the next run must install normally.
    first.kill();
    first.waitForFinished();
    const auto after = Setup(Directories());
    EXPECT_EQ(after.exitCode, 0) << "the lock goes with the first instance";
}

} // namespace
