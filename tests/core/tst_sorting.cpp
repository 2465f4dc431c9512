// The entry table's sort orders with their tie-breaks, and the look-ups over entries and
// checklists.
#include "core/ole_date.h"
#include "core/sorting.h"
#include "support/fakes.h"
#include "support/growth.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>

using namespace qb;
using namespace qb::test;

using Table = QVector<SummaryEntry>;
Q_DECLARE_METATYPE(Table)

namespace {

// One entry, labelled through its symbol (which no key looks at).
struct E {
    SummaryEntry e;
    explicit E(const char* label) {
        e.symbol = label;
        e.Inuse = kTrue;
    }
    E& on(int march_day, double time_of_day = 0) {
        e.entry_date = ole_from_date(QDate(2026, 3, march_day)) + time_of_day;
        return *this;
    }
    E& idx(int32_t file_idx) { e.file_idx = file_idx; return *this; }
    E& sec(const QString& s) { e.security = s; return *this; }
    E& tr(const QString& t) { e.transaction = t; return *this; }
    E& price(Currency p) { e.price = p; return *this; }
    E& block(int b, const QString& name, bool completed) {
        e.checklist[b].Inuse = kTrue;
        e.checklist[b].name = name;
        e.checklist[b].completed = to_flag(completed);
        return *this;
    }
    E& web(const QString& topic) {
        e.web.present = kTrue;
        e.web.reference_name = topic;
        return *this;
    }
    E& file(const QString& path, const QString& topic = QString()) {
        e.file.present = kTrue;
        e.file.path = path;
        e.web.reference_name = topic;
        return *this;
    }
    E& unused() { e.Inuse = kFalse; return *this; }
    operator SummaryEntry() const { return e; }
};

QStringList labels(const Table& t) {
    QStringList l;
    for (const SummaryEntry& e : t) l << e.symbol;
    return l;
}

// The shell sort as users have always seen it: an insertion sort of the places n/2, n/4, ...
// 1 apart, entries swapped while the first follows the second. The keys are read and the
// records moved as the program's sort does, so that the two differ in cost only by what
// they do between.
namespace as_swapped {

template <class Key, class Tie>
void sort_by(Table& t, const QVector<Key>& key, const QVector<Tie>* tie) {
    QVector<int> at(t.size());
    QVector<bool> used(t.size());
    for (int i = 0; i < at.size(); ++i) {
        at[i] = i;
        used[i] = t[i].Inuse == kTrue;
    }
    auto follows = [&](int a, int b) {
        if (used[a] != used[b]) return !used[a];
        if (key[a] > key[b]) return true;
        return tie && key[a] == key[b] && (*tie)[a] > (*tie)[b];
    };
    const int n = int(at.size()) - 1;
    for (int g = n >= 1 && n / 2 == 0 ? 1 : n / 2; g >= 1; g /= 2)
        for (int i = g; i <= n; ++i)
            for (int j = i - g; j >= 0 && follows(at[j], at[j + g]); j -= g) std::swap(at[j], at[j + g]);
    QVector<bool> placed(t.size());
    for (int s = 0; s < at.size(); ++s) {
        if (placed[s] || at[s] == s) continue;
        SummaryEntry held = std::move(t[s]);
        int k = s;
        for (; at[k] != s; k = at[k]) {
            t[k] = std::move(t[at[k]]);
            placed[k] = true;
        }
        t[k] = std::move(held);
        placed[k] = true;
    }
}

void sort(Table& t, int key) {
    const int n = int(t.size());
    QVector<double> dates(n);
    for (int i = 0; i < n; ++i) dates[i] = t[i].entry_date;
    auto by_text = [&](auto text_of) {
        QVector<QString> texts(n);
        for (int i = 0; i < n; ++i) texts[i] = text_of(t[i]).toLower();
        sort_by(t, texts, &dates);
    };
    auto file_indices = [&] {
        QVector<int32_t> idx(n);
        for (int i = 0; i < n; ++i) idx[i] = t[i].file_idx;
        return idx;
    };
    switch (key) {
    case sort_date: {
        const QVector<int32_t> idx = file_indices();
        sort_by(t, dates, &idx);
        break;
    }
    case sort_security: by_text([](const SummaryEntry& e) { return e.security; }); break;
    case sort_transaction: by_text([](const SummaryEntry& e) { return e.transaction; }); break;
    case sort_price: {
        QVector<Currency> prices(n);
        for (int i = 0; i < n; ++i) prices[i] = t[i].price;
        sort_by(t, prices, &dates);
        break;
    }
    case sort_checklist: by_text([](const SummaryEntry& e) { return first_checklist_name_lower(e); }); break;
    case sort_topic: by_text([](const SummaryEntry& e) { return entry_topic_text(e); }); break;
    case sort_order_added: sort_by<int32_t, int32_t>(t, file_indices(), nullptr); break;
    }
}

} // namespace as_swapped

// Entries whose keys and dates repeat often, some not in use, some dated NaN (a damaged
// record), zero and minus zero.
Table tangled_table(QRandomGenerator& rng, int size) {
    const double dates[] = {1.0, 2.0, 2.5, 0.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
    const QStringList names{"a", "A", "b", "", "B"};
    Table t;
    for (int i = 0; i < size; ++i) {
        E e(qPrintable(QString::number(i)));
        e.on(1);
        e.e.entry_date = dates[rng.bounded(7)];
        e.idx(rng.bounded(4)).sec(names[rng.bounded(5)]).tr(names[rng.bounded(5)]).price(rng.bounded(3));
        if (rng.bounded(2)) e.block(rng.bounded(2), names[rng.bounded(5)], rng.bounded(2));
        if (rng.bounded(3) == 0) e.web(names[rng.bounded(5)]);
        if (rng.bounded(4) == 0) e.unused();
        t << e;
    }
    return t;
}

// Tangled entries with the larger half of every key on the places p for which p / period is
// even, the halves sharing one value. With 2^k + 1 entries the gaps are powers of two: the
// pass whose gap is `period` finds each of its chains alternating between the halves, and
// its swaps grow with the square of a chain.
Table larger_half_first_table(QRandomGenerator& rng, int size, int period) {
    const double low_dates[] = {0.0, -0.0, 2.0}, high_dates[] = {2.0, 2.5, std::numeric_limits<double>::infinity()};
    const QStringList low{"", "a", "B"}, high{"b", "B", "c"};
    // One NaN date in 64 entries to one in 2048: an entry passes none of its kind dated NaN,
    // so many of them leave a pass few swaps.
    const quint32 one_in = 1u << rng.bounded(6, 12);
    Table t;
    for (int i = 0; i < size; ++i) {
        const bool larger = (i / period) % 2 == 0;
        const QStringList& names = larger ? high : low;
        E e(qPrintable(QString::number(i)));
        e.e.entry_date = rng.bounded(one_in) == 0 ? std::numeric_limits<double>::quiet_NaN()
                                                   : (larger ? high_dates : low_dates)[rng.bounded(3)];
        e.idx(rng.bounded(3) + (larger ? 2 : 0)).sec(names[rng.bounded(3)]).tr(names[rng.bounded(3)]);
        e.price(rng.bounded(3) + (larger ? 2 : 0)).block(0, names[rng.bounded(3)], true).web(names[rng.bounded(3)]);
        if (rng.bounded(16) == 0) e.unused();
        t << e;
    }
    return t;
}

// Entries whose texts are drawn from hundreds of names that differ in case and in letters
// beyond ASCII: letters whose lower case is longer (İ), letters with two lower cases (Σ),
// a letter outside the 16-bit range and one just below its end, a null and an empty text.
Table many_names_table(QRandomGenerator& rng, int size) {
    const QStringList heads{"a", "A", "z", "Z", "!", "~", "\u00c4", "\u00e4", "\u00c9", "\u0130", "i", "\u00df",
                            "SS", "\u03a3", "\u03c3", "\u03c2", "\U0001f600", "\uff21", "\uff41", "\ufffd"};
    QStringList names{QString(), QString(""), QStringLiteral("\u0130stanbul"), QStringLiteral("i\u0307stanbul")};
    while (names.size() < size / 2 + 4) {
        QString name = heads[rng.bounded(heads.size())];
        for (int c = int(rng.bounded(3)); c > 0; --c) name += heads[rng.bounded(heads.size())];
        names << name + QString::number(rng.bounded(40));
    }
    const double dates[] = {1.0, 2.0, std::numeric_limits<double>::quiet_NaN()};
    auto name = [&] { return names[rng.bounded(names.size())]; };
    Table t;
    for (int i = 0; i < size; ++i) {
        E e(qPrintable(QString::number(i)));
        e.e.entry_date = dates[rng.bounded(3)];
        e.sec(name()).tr(name()).block(rng.bounded(2), name(), true);
        if (rng.bounded(3) == 0) e.web(name());
        else if (rng.bounded(2) == 0) e.file(QStringLiteral("C:\\docs\\") + name(), rng.bounded(2) ? name() : QString());
        if (rng.bounded(8) == 0) e.unused();
        t << e;
    }
    return t;
}

// A journal as users keep it: dates over ten years at whole hours, prices in cents, about
// 2,000 company names, one entry in a hundred not in use.
Table ordinary_table(int size) {
    QRandomGenerator rng(20260315);
    Table t(size);
    for (int i = 0; i < size; ++i) {
        t[i].file_idx = i + 2;
        t[i].Inuse = rng.bounded(100) == 0 ? kFalse : kTrue;
        t[i].entry_date = ole_from_date(QDate(2015, 1, 1).addDays(rng.bounded(4000))) + rng.bounded(24) / 24.0;
        t[i].price = Currency(rng.bounded(5000000)) * 100;
        t[i].security = QStringLiteral("%1ompany %2").arg(QChar(u'A' + rng.bounded(26))).arg(rng.bounded(80));
    }
    return t;
}

// Security names of eight characters, one each: the first four count the entries, the last
// four are made from what the first four did to the sort's hash. Made to collide, they cancel
// it, so that every name has one hash; otherwise the names are of the same characters with
// hashes of their own.
Table names_of_one_hash(int size, bool collide) {
    Table t(size);
    for (int i = 0; i < size; ++i) {
        char16_t c[8];
        for (int k = 0, rest = i; k < 4; ++k, rest /= 26) c[k] = char16_t(u'a' + rest % 26);
        uint64_t first;
        std::memcpy(&first, c, sizeof first);
        uint64_t h = (0x9e3779b97f4a7c15u ^ 8 ^ first) * 0xff51afd7ed558ccdu;
        h ^= h >> 32;
        const uint64_t second = h ^ 0x0041004200430044u ^ (collide ? 0 : uint64_t(i) << 24);
        std::memcpy(c + 4, &second, sizeof second);
        t[i].Inuse = kTrue;
        t[i].file_idx = i + 2;
        t[i].security = QString(reinterpret_cast<const QChar*>(c), 8);
    }
    return t;
}

enum table_shape { tangled, larger_half_first, many_names };

} // namespace

class TestSorting : public QObject {
    Q_OBJECT
private slots:
    void sort_orders_data();
    void sort_orders();
    void entries_not_in_use_go_last_data();
    void entries_not_in_use_go_last();
    void unknown_key_keeps_order_data();
    void unknown_key_keeps_order();
    void core_sorts_its_table();
    void orders_as_the_passes_swap_data();
    void orders_as_the_passes_swap();
    void larger_half_first_takes_n_log_n();
    void ordinary_table_costs_the_plain_passes_data();
    void ordinary_table_costs_the_plain_passes();
    void names_of_one_hash_cost_as_others();

    void first_checklist_name();
    void answer_status_data();
    void answer_status();
    void add_checklist_slot();
    void find_free_checklist_slot();
    void lookup_symbol_by_name();
};

void TestSorting::sort_orders_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Table>("table");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty table") << int(sort_date) << Table{} << QStringList{};
    QTest::newRow("date: older first") << int(sort_date) << Table{E("mar2").on(2), E("mar1").on(1)}
                                       << QStringList{"mar1", "mar2"};
    QTest::newRow("date: time of day counts")
        << int(sort_date) << Table{E("evening").on(1, 0.75).idx(1), E("morning").on(1, 0.25).idx(2)}
        << QStringList{"morning", "evening"};
    QTest::newRow("date: same moment by file_idx")
        << int(sort_date) << Table{E("f7").on(1).idx(7), E("f3").on(1).idx(3), E("f5").on(1).idx(5)}
        << QStringList{"f3", "f5", "f7"};
    QTest::newRow("security: case ignored, then date")
        << int(sort_security)
        << Table{E("b").sec("beta").on(1), E("A3").sec("APPLE").on(3), E("a2").sec("apple").on(2),
                 E("Z").sec("Zed").on(1), E("empty").sec("").on(9)}
        << QStringList{"empty", "a2", "A3", "b", "Z"};
    QTest::newRow("transaction: case ignored, then date")
        << int(sort_transaction)
        << Table{E("sell").tr("Sell").on(1), E("buy5").tr("buy").on(5), E("buy4").tr("Buy").on(4),
                 E("cover").tr("Cover Short").on(1)}
        << QStringList{"buy4", "buy5", "cover", "sell"};
    // 2^53 and 2^53 + 1 are one value as doubles; as fixed point they differ.
    QTest::newRow("price: exact fixed point, then date")
        << int(sort_price)
        << Table{E("big1").price(9007199254740993LL).on(1), E("big0").price(9007199254740992LL).on(2),
                 E("neg").price(-10000).on(9), E("zero3").price(0).on(3), E("zero2").price(0).on(2)}
        << QStringList{"neg", "zero2", "zero3", "big0", "big1"};
    QTest::newRow("checklist: first completed block, lower-cased")
        << int(sort_checklist)
        << Table{E("second").block(0, "Alpha", false).block(1, "Zeta", true).on(1),
                 E("first").block(0, "beta", true).block(1, "Aaa", true).on(1),
                 E("none").block(0, "Aaa", false).on(5), E("upper").block(2, "ALPHA", true).on(1)}
        << QStringList{"none", "upper", "first", "second"};
    QTest::newRow("topic: web, file topic, file name")
        << int(sort_topic)
        << Table{E("web").web("Minutes").on(1), E("fileref").file("C:\\docs\\zz.pdf", "Annual").on(1),
                 E("filename").file("C:\\docs\\Budget.xls").on(1), E("plain").on(1)}
        << QStringList{"plain", "fileref", "filename", "web"};
    QTest::newRow("topic: ties by date") << int(sort_topic) << Table{E("late").web("call").on(4), E("early").web("Call").on(3)}
                                         << QStringList{"early", "late"};
    QTest::newRow("order added: file_idx only")
        << int(sort_order_added) << Table{E("i3").idx(3).on(1), E("i1").idx(1).on(9), E("i2").idx(2).on(5)}
        << QStringList{"i1", "i2", "i3"};
    // Equal keys and dates: the gap-2 pass carries ar in front of aq, and the final
    // pass leaves them so. Lists saved in this order must come out the same.
    QTest::newRow("ties keep the passes' order")
        << int(sort_security)
        << Table{E("bx").sec("b"), E("cp").sec("c"), E("by").sec("b"), E("aq").sec("a"), E("ar").sec("a")}
        << QStringList{"ar", "aq", "bx", "by", "cp"};
}

void TestSorting::sort_orders() {
    QFETCH(int, key);
    QFETCH(Table, table);
    QFETCH(QStringList, expected);
    sort_summary_data(table, key);
    QCOMPARE(labels(table), expected);
}

void TestSorting::entries_not_in_use_go_last_data() {
    QTest::addColumn<int>("key");
    for (int k = sort_date; k <= sort_order_added; ++k) QTest::addRow("key %d", k) << k;
}

void TestSorting::entries_not_in_use_go_last() {
    QFETCH(int, key);
    // The free element is older, cheaper, first by name and first added, yet stays last.
    Table t{E("free").unused().on(1).idx(0).price(-50000),
            E("x").sec("Xerox").tr("Sell").price(30000).on(4).idx(4).block(0, "Value", true).web("q3"),
            E("old").unused().on(2).idx(1), E("y").sec("Yahoo").tr("Buy").price(20000).on(3).idx(3)};
    sort_summary_data(t, key);
    QCOMPARE(t.size(), 4);
    QCOMPARE(t[2].Inuse, kFalse);
    QCOMPARE(t[3].Inuse, kFalse);
    QVERIFY(t[0].Inuse == kTrue && t[1].Inuse == kTrue);
}

void TestSorting::unknown_key_keeps_order_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("9") << 9;
    QTest::newRow("-1") << -1;
    QTest::newRow("7") << 7;
}

void TestSorting::unknown_key_keeps_order() {
    QFETCH(int, key);
    Table t{E("free").unused().on(1), E("b").sec("b").on(5), E("a").sec("a").on(2)};
    sort_summary_data(t, key);
    QCOMPARE(labels(t), (QStringList{"free", "b", "a"}));
}

void TestSorting::core_sorts_its_table() {
    CoreFixture f;
    f.core->SummaryData = {E("mar2").on(2), E("mar1").on(1)};
    f.core->sort_summary_data(sort_date);
    QCOMPARE(labels(f.core->SummaryData), (QStringList{"mar1", "mar2"}));
}

void TestSorting::orders_as_the_passes_swap_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("shape");
    for (int k = sort_date; k <= sort_order_added; ++k) {
        QTest::addRow("key %d", k) << k << int(tangled);
        QTest::addRow("key %d, larger half first", k) << k << int(larger_half_first);
    }
    for (int k : {sort_security, sort_transaction, sort_checklist, sort_topic})
        QTest::addRow("key %d, many names", k) << k << int(many_names);
}

// Whatever the ties, NaN dates and entries not in use, the order is the one the passes give
// when they swap entries one by one: lists come out as users have seen them. A larger half
// first makes the passes hand their chains to the sort by rank, part way through. Texts of
// many names are ranked as their lower case compares.
void TestSorting::orders_as_the_passes_swap() {
    QFETCH(int, key);
    QFETCH(int, shape);
    QRandomGenerator rng(20260314 + key);
    for (int round = 0; round < (shape == tangled ? 300 : 40); ++round) {
        Table table;
        if (shape == larger_half_first) {
            const int k = int(rng.bounded(8, 11));  // 257 to 1025 entries
            table = larger_half_first_table(rng, (1 << k) + 1, 1 << rng.bounded(k - 7));
        } else if (shape == many_names) {
            table = many_names_table(rng, int(rng.bounded(1, 3000)));
        } else {
            const int size = round < 40 ? round : int(rng.bounded(1, 400));
            table = tangled_table(rng, size);
        }
        Table expected = table, sorted = table;
        as_swapped::sort(expected, key);
        sort_summary_data(sorted, key);
        QCOMPARE(labels(sorted), labels(expected));
    }
}

// The gaps of the passes are all even but the last when the table holds 2^k + 1 entries: with
// the larger half of the keys on the even places, the last pass moved every other entry back
// across half the table, and a journal of 130,000 entries took 12 s to sort. 16 times as many
// entries now take about 30 times as long, where they took 256 times as long.
void TestSorting::larger_half_first_takes_n_log_n() {
    auto table = [](int n) {
        Table t(n);
        for (int i = 0; i < n; ++i) {
            t[i].Inuse = kTrue;
            t[i].file_idx = i + 2;
            t[i].price = i % 2 == 0 ? Currency(n + i) : Currency(i);
        }
        return t;
    };
    const Table small = table((1 << 11) + 1), large = table((1 << 15) + 1);
    const Growth g = measure_growth(
        [&](bool is_large) {
            Table t = is_large ? large : small;
            sort_summary_data(t, sort_price);
            QVERIFY(t.first().price == 1 && t.last().price == Currency(t.size() + t.size() - 1));
        },
        3);
    QVERIFY2(g.ratio() < 100, qPrintable(g.text()));
}

void TestSorting::ordinary_table_costs_the_plain_passes_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("sorted_already");
    QTest::addColumn<double>("at_most");
    QTest::newRow("date") << int(sort_date) << false << 1.5;
    QTest::newRow("price") << int(sort_price) << false << 1.5;
    QTest::newRow("date, sorted already") << int(sort_date) << true << 1.5;
    QTest::newRow("price, sorted already") << int(sort_price) << true << 1.5;
    QTest::newRow("security, sorted already") << int(sort_security) << true << 1.5;
    // Each of the 2,000 names is lower-cased and compared once, not at each step.
    QTest::newRow("security") << int(sort_security) << false << 0.7;
}

// An ordinary table takes few swaps a pass, so its chains are never sorted by rank: it
// costs at most what the passes that swap entries one by one cost (0.2 to 0.7 of it now,
// with the keys beside the places and each name ranked once; 0.7 to 1.0 when the passes
// read each entry's keys and texts; 1.6 to 2.4 when every chain was sorted by rank on
// every pass, 1.7 to 9.5 for a table sorted already).
void TestSorting::ordinary_table_costs_the_plain_passes() {
    QFETCH(int, key);
    QFETCH(bool, sorted_already);
    QFETCH(double, at_most);
    Table table = ordinary_table(10000);
    if (sorted_already) as_swapped::sort(table, key);
    Table t;
    const Growth g = measure_growth(
        [&](bool ours) {
            if (ours) sort_summary_data(t, key);
            else as_swapped::sort(t, key);
        },
        15,
        [&](bool) {
            t = table;
            t.detach();
        });
    QVERIFY2(g.ratio() < at_most, qPrintable(g.text()));
}

// The sort finds each distinct name through a hash whose look-up gives up after a few
// places. 16,384 names of one hash, each looked up to the end, took the sort 0.41 s where
// as many others take 8 ms; giving up, it takes 1.1 times as long for them.
void TestSorting::names_of_one_hash_cost_as_others() {
    const int size = 1 << 14;
    const Table colliding = names_of_one_hash(size, true), other = names_of_one_hash(size, false);
    QSet<uint64_t> colliding_hashes, other_hashes;
    for (int i = 0; i < size; ++i) {
        colliding_hashes << sort_text_hash(colliding[i].security);
        other_hashes << sort_text_hash(other[i].security);
    }
    QCOMPARE(colliding_hashes.size(), 1);  // or the names no longer collide: make them for the sort's hash
    QCOMPARE(other_hashes.size(), size);
    Table t;
    const Growth g = measure_growth([&](bool) { sort_summary_data(t, sort_security); }, 7,
                                    [&](bool collide) {
                                        t = collide ? colliding : other;
                                        t.detach();
                                    });
    QVERIFY2(g.ratio() < 3, qPrintable(g.text()));
}

void TestSorting::first_checklist_name() {
    CoreFixture f;
    f.core->SummaryData = {E("second").block(0, "Alpha", false).block(1, "Growth CHECK", true), E("none")};
    QCOMPARE(f.core->first_checklist_name_lower(0), QString("growth check"));
    QCOMPARE(f.core->first_checklist_name_lower(1), QString());
    QCOMPARE(f.core->first_checklist_name_lower(2), QString());
    QCOMPARE(f.core->first_checklist_name_lower(-1), QString());
}

void TestSorting::answer_status_data() {
    QTest::addColumn<int>("last_item_index");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("status");
    QTest::newRow("no items") << -1 << QList<int>{1, 1} << int(status_none_answered);
    QTest::newRow("none answered") << 2 << QList<int>{0, 0, 0} << int(status_none_answered);
    QTest::newRow("some answered") << 2 << QList<int>{1, 0, 3} << int(status_partly_answered);
    QTest::newRow("all answered") << 2 << QList<int>{1, 2, 3} << int(status_completed);
    QTest::newRow("items past the last do not count") << 1 << QList<int>{2, 3, 0} << int(status_completed);
    QTest::newRow("one item") << 0 << QList<int>{3} << int(status_completed);
    QList<int> all(kItemsPerChecklist, 1);
    QTest::newRow("damaged count beyond the items") << 40 << all << int(status_completed);
}

void TestSorting::answer_status() {
    QFETCH(int, last_item_index);
    QFETCH(QList<int>, answers);
    QFETCH(int, status);
    EntryChecklist blk;
    blk.last_item_index = int16_t(last_item_index);
    for (int j = 0; j < answers.size(); ++j) blk.Item[j].answer = int16_t(answers[j]);
    QCOMPARE(int(checklist_answer_status(blk)), status);
}

void TestSorting::add_checklist_slot() {
    CoreFixture f;
    Core& c = *f.core;
    c.blank_checklist.Name = "blank";
    c.Checklists.resize(2);
    c.Checklists[1].Name = "kept";
    c.current_checklist_index = 0;
    QVERIFY(c.add_checklist_slot());
    QCOMPARE(c.Checklists.size(), 3);
    QCOMPARE(c.maxChecklists_index(), 2);
    QCOMPARE(c.current_checklist_index, int16_t(2));
    QCOMPARE(c.Checklists[1].Name, QString("kept"));
    QCOMPARE(c.Checklists[2].Name, QString("blank"));
}

void TestSorting::find_free_checklist_slot() {
    CoreFixture f;
    Core& c = *f.core;
    c.Checklists.resize(4);
    for (Checklist& cl : c.Checklists) cl.Inuse = kTrue;
    c.Checklists[2].Inuse = kFalse;
    c.Checklists[2].Name = "freed";
    QVERIFY(c.find_free_checklist_slot());
    QCOMPARE(c.current_checklist_index, int16_t(2));
    QCOMPARE(c.Checklists.size(), 4);
    QCOMPARE(c.Checklists[2].Name, QString("freed"));  // the caller fills it

    // None free: the table grows by a blank one.
    c.Checklists[2].Inuse = kTrue;
    QVERIFY(c.find_free_checklist_slot());
    QCOMPARE(c.Checklists.size(), 5);
    QCOMPARE(c.current_checklist_index, int16_t(4));
    QCOMPARE(c.Checklists[4].Inuse, kFalse);
}

void TestSorting::lookup_symbol_by_name() {
    CoreFixture f;
    Core& c = *f.core;
    SummaryEntry first = E("IBM").sec("INTL MACHINES ");
    first.symbol = "IBM ";
    SummaryEntry unused = E("IBMX").sec("Intl Machines").unused();
    SummaryEntry newest = E("").sec("intl machines");
    c.SummaryData = {first, E("OTHER").sec("Other"), newest};
    QCOMPARE(c.lookup_symbol_by_name("intl machines"), QString("IBM"));  // index 0, past the empty symbol
    c.SummaryData.insert(2, unused);
    QCOMPARE(c.lookup_symbol_by_name("intl machines"), QString("IBMX"));  // in use or not
    QCOMPARE(c.lookup_symbol_by_name("Intl"), QString());
    QCOMPARE(c.lookup_symbol_by_name("nobody"), QString());
}

QTEST_GUILESS_MAIN(TestSorting)
#include "tst_sorting.moc"
