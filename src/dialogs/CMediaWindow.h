#pragma once

#include <QWidget>

class QVideoWidget;

// The window a linked video plays in: a top-level window of its own, titled
// with the file's name, that the user can move, resize and close. Closing
// only hides it; the next play shows it again. Owned by its medium.
class CMediaWindow : public QWidget {
    Q_OBJECT

public:
    explicit CMediaWindow(const QString& fileName);

    QVideoWidget* Video() const { return m_video; }

private:
    QVideoWidget* m_video;
};
