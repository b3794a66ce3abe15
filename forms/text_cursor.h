#pragma once

#include "forms/text_store.h"

namespace qv::forms {

// Caret steps over a box's text, free of any widget. A step never splits a
// CR LF or a surrogate pair.
namespace text_cursor {

struct Range {
    qsizetype start = 0;
    qsizetype end = 0;
};

// The position one character after / before `pos` (clamped to the text).
qsizetype next(const TextStore& text, qsizetype pos);
qsizetype previous(const TextStore& text, qsizetype pos);

// Ctrl+Right: the start of the next word (a line break is a word of its own).
// Ctrl+Left: the start of this word or of the one before.
qsizetype wordEdge(const TextStore& text, qsizetype pos, int direction);

// The word (or run of blanks, or of other signs) at `pos`, or at the
// character before it when `pos` is at a line's end; empty on a blank line.
Range wordAt(const TextStore& text, qsizetype pos);

// `pos` moved back to a character's start when it falls between the two
// halves of a surrogate pair.
qsizetype characterStart(const TextStore& text, qsizetype pos);

}  // namespace text_cursor

}  // namespace qv::forms
