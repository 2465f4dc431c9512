/*
 * Brings up a Core on the fixture's temporary folder with every fake behind it, runs the start-up
 * steps, and supplies the file helpers the tests use; restart swaps in a new Core on the same
 * folder.
 */
#include "support/fakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace qb::test {

CoreFixture::CoreFixture() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    core = std::make_unique<Core>(dir.path(), platform());
}

CoreFixture::~CoreFixture() = default;

Platform CoreFixture::platform() { return {&messages, &dialogs, &shell, &clock, &screen, &http, &clipboard, &printer}; }

void CoreFixture::start() {
    Core& c = *core;
    c.init_blank_entry();
    c.init_blank_entry_checklist();
    c.init_blank_checklist();
    c.set_default_custom_links();
    c.load_data_files();
    c.load_preferences();
}

void CoreFixture::restart() {
    // The old Core is destroyed before the new one opens the same folder.
    core.reset();
    core = std::make_unique<Core>(dir.path(), platform());
    start();
}

SummaryEntry* start_new_entry(Core& c) {
    int32_t slot = 0;
    // With no slot, current_entry is left as it was.
    if (!c.get_new_entry_slot(slot)) return nullptr;
    c.current_entry = c.blank_entry;
    c.current_entry.index = slot;
    c.current_entry.mode = mode_new;
    c.current_entry.entry.Inuse = kTrue;
    return &c.current_entry.entry;
}

QByteArray read_file(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // When the file cannot be opened, nothing is written and nothing reports it.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

void make_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    write_file(path, bytes);
}

} // namespace qb::test
