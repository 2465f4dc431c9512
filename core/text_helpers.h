#pragma once
// Small text helpers shared by every part of the program.
#include "core/records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

namespace qb {

// The leading decimal number of a text (blanks before it skipped), 0 when there is none.
double numeric_value(const QString& text);

// Money to and from text, exact to the fourth decimal, never through double.
QString currency_to_text(Currency value);          // "12.5", "0", "-3.0001"
std::optional<Currency> currency_from_text(const QString& text);  // nullopt: not a number or too large

// Text from outside (a value of a file, a reply, a name, an address) as a message quotes it.
// The characters that are not seen but change what is seen around them (controls, the
// format characters such as the marks, embeddings, isolates and overrides of the writing
// direction, and the line and paragraph separators) stand as the percent escapes of their
// UTF-8 bytes, as an address bar shows them; the rest as it is. At most
// kMostQuotedCharacters characters are shown, an escape counting as the characters it is
// shown as, and a longer text is cut and ended with "…". The program's own words around it
// are then shown and logged whole, in their own order.
inline constexpr qsizetype kMostQuotedCharacters = 200;
// A value keeps its line breaks (CR LF, LF and a lone CR, each one break), up to
// kMostQuotedLineBreaks of them.
inline constexpr int kMostQuotedLineBreaks = 2;
QString value_in_message(const QString& text);
// An address or a file or folder name escapes its line breaks as well. A long name keeps
// its first folders and its last ones with the file's own name, with "…" between.
QString address_in_message(const QString& address);
QString path_in_message(const QString& path);
// An address escaped as address_in_message escapes it, whole: for a page of the program's
// own words, which shows it as text.
QString address_as_read(const QString& address);
// Names as a message lists them: the first kMostListedPaths, each as path_in_message, then
// how many more there are (those left out here, and `more` besides).
inline constexpr qsizetype kMostListedPaths = 10;
QString paths_in_message(const QStringList& paths, qsizetype more = 0);

QString keep_digits_and_point(const QString& text);
QString format_price_text(Currency price);
QString file_name_from_path(const QString& path);

// Width of one character in twips, as the measuring font draws it.
using CharWidth = std::function<int(QChar)>;
int count_text_lines(const QString& text, int width, const CharWidth& char_width);

// Tagged text: "<key>value<\key>" CR LF.
QString make_tag(const QString& key, const QString& value);
QString get_tag(const QString& key, const QString& text);
QString text_before_s_tag(const QString& text);

// Many keys read from one tagged text: its tags are found in one pass, so reading all
// of them takes time in proportion to the text, where get_tag per key searches it from
// the start each time. get(key) is always what get_tag(key, text) gives.
class TagReader {
public:
    explicit TagReader(const QString& text);
    QString get(const QString& key) const;

private:
    // Names longer than this are not indexed; such keys are searched for as get_tag does.
    static constexpr qsizetype kMaxIndexedName = 64;
    const QString text_;
    QHash<QStringView, qsizetype> first_open_;     // name -> where "<name>" first stands
    QHash<QStringView, QList<qsizetype>> closes_;  // name -> where each "<\name>" stands, in order
};

} // namespace qb
