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

// An address from outside as a message shows it: the characters that are not seen but
// change what is seen around them (controls, and format characters such as the marks,
// embeddings and overrides of the writing direction) stand as the percent escapes of their
// UTF-8 bytes, as an address bar shows them; the rest as it is.
QString address_as_read(const QString& address);

// Text from outside (a value of a file, a reply, a name) as a message quotes it: at most
// kMostQuotedCharacters characters and kMostQuotedLineBreaks line breaks, a longer one cut
// and ended with "…". The program's own words around it are then shown and logged whole.
inline constexpr qsizetype kMostQuotedCharacters = 200;
inline constexpr int kMostQuotedLineBreaks = 2;
QString value_in_message(const QString& text);
// An address as a message quotes it: as address_as_read shows it, cut as a value is.
QString address_in_message(const QString& address);
// A file or folder name as a message quotes it, within the same bounds: a long one keeps its
// first folders and its last ones with the file's own name, with "…" between.
QString path_in_message(const QString& path);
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
