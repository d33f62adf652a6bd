#pragma once

#include "formats/SampleExport.h"

#include <QFileDialog>

class QDoubleSpinBox;
class QLabel;

// "Export sample...": a save dialog (not the desktop's own) in the import
// directory whose file-type list chooses the export format, from the plain
// WAV export (first, the default) to WAV of 16, 24 or 32-bit float samples,
// AIFF, FLAC, Ogg Vorbis, Opus and MP3, with a quality field for the lossy
// formats and a compression field for FLAC below the list. A name typed with
// the extension of another format is written in that format. OK remembers
// the file type and the quality (ExportType, ExportQuality). GUI thread only.
class ExportSampleDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit ExportSampleDialog(QWidget* parent = nullptr);

    // After OK: the chosen file, and the format it is to be written in.
    QString ChosenPath() const;
    twr::ExportFormat ChosenFormat() const;
    // The type of the file-type list that is selected.
    int TypeIndex() const;
    QDoubleSpinBox* QualityField() const { return m_quality; }
    QLabel* QualityLabel() const { return m_qualityLabel; }

    void accept() override;

private:
    void TypeChanged();

    QLabel* m_qualityLabel;
    QDoubleSpinBox* m_quality;
};
