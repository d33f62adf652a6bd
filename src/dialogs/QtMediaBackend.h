#pragma once

// The player of linked wave and video files: Qt Multimedia over its
// GStreamer backend, video in a window of its own (CMediaWindow). MIDI files
// stay with the engine's own sequencer.

// Installs the player into the media control service once per run (later
// calls do nothing) and closes every open medium when the application
// ends. Chooses the GStreamer backend unless QT_MEDIA_BACKEND says
// otherwise, so it must run before anything else of Qt Multimedia does.
// GUI thread, with a QApplication alive.
void InstallQtMediaBackend();
