/*
 * Save-file dialog for exporting a sample, where the selected name filter picks the export type
 * and an extra spin box sets quality or compression. The filter list is built in the order of
 * ExportFileTypes, so a filter's index is the type index that TypeAt, TypeIndex and the ExportType
 * setting all use. TypeChanged keeps the default suffix and the quality field in step with the
 * type, and it runs at construction and on every change of the type list. ChosenFormat combines
 * the selected type, the extension of the typed name and the field's value; accept stores the type
 * and quality in the settings.
 */
#include "dialogs/ExportSampleDialog.h"

#include "core/AppSettings.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace twr;

namespace {

// Filters follow the order of ExportFileTypes, and TypeIndex relies on that.
QStringList TypeFilters()
{
    QStringList filters;
    for (const ExportFileType& type : ExportFileTypes())
        filters << QString::fromUtf8(type.filter);
    return filters;
}

// Out-of-range indices are clamped, so a stored ExportType of -1 gives the first type and one past
// the end gives the last.
const ExportFileType& TypeAt(int index)
{
    const auto types = ExportFileTypes();
    return types[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(types.size()) - 1))];
}

} // namespace

ExportSampleDialog::ExportSampleDialog(QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Export sample..."), QString::fromUtf8(gSettings.importDirectory)),
      m_qualityLabel(new QLabel(this)),
      m_quality(new QDoubleSpinBox(this))
{
    setObjectName(QStringLiteral("exportSampleDialog"));
    // A Qt-drawn dialog is needed so that layout() is a QGridLayout and a child named
    // fileTypeCombo exists to attach to.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setNameFilters(TypeFilters());
    m_quality->setObjectName(QStringLiteral("exportQuality"));
    m_quality->setRange(0.0, 1.0);
    m_quality->setSingleStep(0.1);
    m_quality->setDecimals(2);
    // The setting is kept in per cent, so 73 is shown as 0.73 and a stored 150 as 1.00.
    m_quality->setValue(std::clamp(gSettings.exportQuality, 0, 100) / 100.0);
    m_qualityLabel->setBuddy(m_quality);
    // The dialog's own layout is a grid: the quality row goes below the
    // file-type row.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(m_qualityLabel, row, 0);
        grid->addWidget(m_quality, row, 1);
    }
    connect(this, &QFileDialog::filterSelected, this, [this] { TypeChanged(); });
    // The list also changes without the user (selectNameFilter).
    if (auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        connect(types, &QComboBox::currentIndexChanged, this, [this] { TypeChanged(); });
    // TypeChanged is also called directly, so the suffix and the field match the starting type
    // even when no signal fired.
    selectNameFilter(QString::fromUtf8(TypeAt(gSettings.exportType).filter));
    TypeChanged();
}

int ExportSampleDialog::TypeIndex() const
{
    // A selected filter missing from the list yields -1, which is read as the first type.
    const int index = nameFilters().indexOf(selectedNameFilter());
    return std::max(index, 0);
}

void ExportSampleDialog::TypeChanged()
{
    const ExportFileType& type = TypeAt(TypeIndex());
    // QFileDialog appends this suffix to a name typed without an extension.
    setDefaultSuffix(QString::fromUtf8(type.suffix));
    const ExportContainer container = type.format.container;
    m_quality->setEnabled(HasQuality(container));
    m_qualityLabel->setEnabled(HasQuality(container));
    m_qualityLabel->setText(container == ExportContainer::Flac ? tr("Compression (0.0 - 1.0):")
                                                               : tr("Quality (0.0 - 1.0):"));
}

QString ExportSampleDialog::ChosenPath() const
{
    // Empty when nothing was chosen.
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

ExportFormat ExportSampleDialog::ChosenFormat() const
{
    // For example, with the WAV type selected and "take.flac" typed, the FLAC default format is
    // used; the quality always comes from the field.
    ExportFormat format = TypeAt(TypeIndex()).format;
    // A name typed with another format's extension is written in that format.
    const auto named = ContainerForPath(ChosenPath().toUtf8().toStdString());
    if (named && *named != format.container)
        format = DefaultExportFormat(*named);
    format.quality = m_quality->value();
    return format;
}

void ExportSampleDialog::accept()
{
    gSettings.exportType = TypeIndex();
    // Quality goes back to per cent, rounded: 0.73 is stored as 73.
    gSettings.exportQuality = static_cast<std::int32_t>(std::lround(m_quality->value() * 100.0));
    QFileDialog::accept();
}
