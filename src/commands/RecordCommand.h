#pragma once

class QWidget;

// "Record...": opens the Record Parameter dialog over the program's
// recording engine (ignored while a playback runs). Each take gets a project
// window of its own, is counted as a change of that project and comes to the
// front; an HD take also has its project file written at once, so that the
// take on disk opens again. After the dialog every project window of
// mainWindow is drawn anew. GUI thread only.
void RecordCommand(QWidget* mainWindow);
