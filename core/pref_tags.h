#pragma once
// The keys of pref.dat's tagged text, and values that would break it.
#include <QString>

namespace qb {

// The first tag of one of pref.dat's keys inside value ("<chartperiod>", "<\link3>"); empty
// when there is none. Written inside a value, such a tag is found in place of the key's
// own when the file is read back, so no such value is written.
QString pref_key_tag_in(const QString& value);

// A tagged text inside pref.dat (the research links, the quote list) as it is read: each of
// its keys once, in the order it first opens, with the value a reader finds for it; a value
// that holds a key's tag is left empty, and text outside the values is dropped. A text
// without any key's tag, and one as the program writes it, is given back as it is.
QString clean_pref_tagged_text(const QString& text);

} // namespace qb
