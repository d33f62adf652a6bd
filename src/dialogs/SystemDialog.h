#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

// "System" (dialog 103): the four working directories and the playback and
// recording buffer sizes. Object names are the control numbers: directory
// edits "101" import, "104" HD projects, "106" RAM projects, "108" virtual
// projects with their browse buttons "129".."132"; buffer edits "114" RAM
// (editable), "115" HD, "118" VIP, "120" HD record, "122" buffer number (all
// read-only) with their "-" / "+" buttons "123"/"124", "125"/"126",
// "127"/"128", "133"/"134", "136"/"137". Browsing and "-"/"+" change the
// settings at once; OK checks the ranges and stores every field. The combo
// boxes "outputDevices" and "inputDevices" list the wave devices by name
// (the real ones, then the program's virtual ones); OK makes the chosen ones
// PlayDevice and RecordDevice. After every change of a buffer setting
// ("-", "+" and OK) reallocate runs, which makes the playback buffers anew
// and may lower the buffer settings when memory is short.
class SystemDialog : public QDialog {
    Q_OBJECT

public:
    explicit SystemDialog(QWidget* parent = nullptr, std::function<void()> reallocate = {});

    void accept() override;

    // What each "-" / "+" press does to a value: halving above 8191,
    // doubling up to the largest value, the buffer number by one within 2..9.
    enum class Buffer { Ram, Hd, Vip, Record, Number };
    static std::int32_t Decreased(Buffer buffer, std::int32_t value);
    static std::int32_t Increased(Buffer buffer, std::int32_t value);

private:
    struct DirectoryRow {
        QLineEdit* edit;
        char* setting;
    };
    struct BufferRow {
        Buffer buffer;
        QLineEdit* edit;
        std::int32_t* setting;
        std::int32_t minimum;
        std::int32_t maximum;
    };

    void AddDirectoryRow(int row, const char* label, int editId, int browseId, char* setting, const char* title,
                         const char* filter);
    void AddBufferRow(int row, const char* label, Buffer buffer, int editId, int minusId, int plusId,
                      std::int32_t* setting, std::int32_t minimum, std::int32_t maximum);
    void Browse(QLineEdit* edit, char* setting, const char* title, const char* filter);
    void Step(BufferRow& row, bool up);
    QWidget* CreateDeviceBox();
    void Reallocate();

    std::function<void()> m_reallocate;
    QComboBox* m_outputDevices = nullptr;
    QComboBox* m_inputDevices = nullptr;
    class QGridLayout* m_grid = nullptr;
    std::array<DirectoryRow, 4> m_directories{};
    std::array<BufferRow, 5> m_buffers{};
    int m_directoryCount = 0;
    int m_bufferCount = 0;
};
