/*
 * Converts between dialog event symbol text and DialogEvent values. Matching is exact and
 * case-sensitive, so "exit" or an empty string parses as Continue.
 */
#include "DialogEvent.h"

DialogEvent ParseDialogEvent(std::string_view text)
{
    if (text == "EXIT")
        return DialogEvent::Exit;
    if (text == "REACTIVATE")
        return DialogEvent::Reactivate;
    if (text == "BACK")
        return DialogEvent::Back;
    return DialogEvent::Continue;
}

std::string_view DialogEventName(DialogEvent event)
{
    switch (event) {
    case DialogEvent::Exit:
        return "EXIT";
    case DialogEvent::Reactivate:
        return "REACTIVATE";
    case DialogEvent::Back:
        return "BACK";
    case DialogEvent::Continue:
        // Continue falls through to the shared "CONTINUE" return below.
        break;
    }
    return "CONTINUE";
}
