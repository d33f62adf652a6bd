#pragma once

#include <QGroupBox>

#include <cstdint>
#include <initializer_list>

class QLineEdit;
class QScrollBar;

// One parameter of an effect dialog: an edit field with a vertical scroll
// bar beside it (its top is the maximum) and up to three preset buttons.
// Every change of the text is read as a decimal integer and moves the bar to
// max - value; the bar steps by 1 (arrows) and 10 (page), only within
// 0 ... max, and writes its value back into the field; a preset writes its
// caption into the field. Values typed beyond the maximum are kept and pin
// the thumb at the top. Object names: the edit field and the bar take their
// control numbers, each preset "<edit number>-<caption>". GUI thread only.
class ParameterColumn : public QGroupBox {
    Q_OBJECT

public:
    ParameterColumn(const QString& caption, int editId, int scrollId, std::int32_t maximum,
                    std::initializer_list<const char*> presets, QWidget* parent);

    std::int32_t Value() const { return m_value; }
    // Writes the value into the field (the bar follows).
    void SetValue(std::int32_t value);
    QLineEdit* Edit() const { return m_edit; }
    QScrollBar* Bar() const { return m_bar; }

private:
    void TextChanged();
    void BarAction(int action);
    void SyncBar();

    std::int32_t m_maximum;
    std::int32_t m_value = 0;
    QLineEdit* m_edit = nullptr;
    QScrollBar* m_bar = nullptr;
};
