#pragma once
// Small helpers shared by the files of the transaction editor.
#include "platform/field_helpers.h"

#include <QTextOption>

class QPlainTextEdit;

namespace qb::addentry {

constexpr uint32_t kYellow = 0xFFFF;
constexpr uint32_t kWhite = 0xFFFFFF;

// Qt lays a run of text that no line may be broken in out again for each line the run fills:
// a stored text of 50,000 of one character held the window for half a second a box. A box
// breaks a text with a run longer than any text the program stores in it (limit characters)
// anywhere, as it has to break that run anywhere already; every other text wraps at words.
QTextOption::WrapMode wrap_mode_for(const QString& text, int limit);
// set_box_text with the box's wrapping chosen for the text.
void set_wrapped_text(QPlainTextEdit* box, const QString& text, int limit);

} // namespace qb::addentry
