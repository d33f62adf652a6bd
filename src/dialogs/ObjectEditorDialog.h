#pragma once

#include "core/Types.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace twr {
struct PlayListEntry;
struct Project;
struct SampleInfo;
} // namespace twr

// "Object Editor": edits the selected objects of a virtual project. The
// fields show the first selected object (track order, then list order):
// volume (193, 0..65535, with "Volume maximum" 194), fade-in (198,
// "No Fade In" 199) and fade-out (196, "No Fade Out" 197) lengths,
// start (106) and end (107) time, all times in the project's unit, and
// the two colours ("Foregroundcolour..." 202, "Backgroundcolour..."
// 203). On OK only what was changed is applied, to every selected object:
// volume, fades and colours are set; a new start moves the objects by the
// same distance; a new end changes each object's end by the same distance,
// its source window following the end. Values that would break an object
// (negative start, empty object, source window past the source track, fades
// longer than the object, moving a locked object) are refused with a message
// and the dialog stays open. OK applies the change, grows the project when
// objects pass its end and counts the change; the caller records the undo
// state and redraws. The project must outlive the dialog.
class ObjectEditorDialog : public QDialog {
    Q_OBJECT

public:
    explicit ObjectEditorDialog(twr::Project* project, QWidget* parent = nullptr);

    // Number of selected objects the dialog edits (0: it edits nothing).
    int ObjectCount() const { return static_cast<int>(m_objects.size()); }
    // True after an OK that changed the objects (the project then counts the
    // change and has grown when objects pass its end).
    bool ChangedObjects() const { return m_changed; }

    // What the colour buttons do after their colour chooser returns.
    void SetForegroundColour(twr::ColourRef colour);
    void SetBackgroundColour(twr::ColourRef colour);

    void accept() override;

private:
    struct Target {
        twr::SampleInfo* track;
        twr::PlayListEntry* object;
    };
    // One object's values after the edit.
    struct Edited {
        twr::SampleIndex start;
        twr::SampleIndex end;
        twr::SampleCount fadeIn;
        twr::SampleCount fadeOut;
        std::int32_t volume;
    };
    // The values the fields ask for; unset means "keep each object's own".
    struct Request {
        std::optional<std::int32_t> volume;
        std::optional<twr::SampleCount> fadeIn;
        std::optional<twr::SampleCount> fadeOut;
        std::int64_t startShift = 0;
        std::int64_t endShift = 0;
    };

    void CollectSelected();
    void BuildFields();
    QString Format(std::int32_t value) const;
    twr::SampleIndex Parse(const QLineEdit* edit) const;
    bool Changed(const QLineEdit* edit) const;
    bool Changed(const QCheckBox* box) const;
    std::optional<Request> ReadRequest();
    // The refusal for one object, or an empty text when the edit keeps it whole.
    QString Check(const Target& target, const Request& request, Edited& edited) const;
    void Apply(const Target& target, const Edited& edited);
    enum class Layer { Foreground, Background };
    void ChooseColour(Layer layer);
    void ShowColour(QPushButton* button, twr::ColourRef colour);

    twr::Project* m_project;
    std::vector<Target> m_objects;
    QLineEdit* m_volume = nullptr;
    QCheckBox* m_volumeMax = nullptr;
    QLineEdit* m_fadeIn = nullptr;
    QCheckBox* m_noFadeIn = nullptr;
    QLineEdit* m_fadeOut = nullptr;
    QCheckBox* m_noFadeOut = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
    QPushButton* m_foregroundButton = nullptr;
    QPushButton* m_backgroundButton = nullptr;
    std::optional<twr::ColourRef> m_foreground;
    std::optional<twr::ColourRef> m_background;
    bool m_changed = false;
};
