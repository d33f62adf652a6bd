#pragma once

#include <QString>

// The captions, texts and help texts of the numbered setup dialogs.
struct DialogText {
    QString title;
    QString text;
};

// The title and text of dialog `id`; an unknown number gives an empty title
// and a short text naming the number.
DialogText TextOfDialog(int id);

// The help text offered by dialog `id` (shown in the help dialog).
QString HelpTextOfDialog(int id);
