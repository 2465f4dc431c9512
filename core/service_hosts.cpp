/*
 * Holds one process-wide set of service hosts, each set to its built-in value and then replaced by
 * its environment variable when that reads as a host name or bracketed address with an optional
 * port. current() returns the shared set. Bad values are logged through Core and the built-in
 * value kept.
 */
#include "core/service_hosts.h"

#include "core/core.h"
#include "core/text_helpers.h"

#include <QRegularExpression>

namespace qb::service_hosts {
namespace {

Hosts& hosts() {
    static Hosts h;
    return h;
}

} // namespace

const Hosts& current() { return hosts(); }

bool is_host_and_port(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        "^(?:(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*"
        "|\\[[0-9A-Fa-f:.]+\\])(?::([0-9]{1,5}))?$"));
    // Longest host name of 253 bytes, plus a colon and five port digits.
    if (text.size() > 253 + 6) return false;
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return false;
    // The pattern allows any one to five digits, so a port such as 0 or 70000 is refused here.
    if (!m.captured(1).isEmpty()) {
        const int port = m.captured(1).toInt();
        if (port < 1 || port > 65535) return false;
    }
    return true;
}

void read_from_environment(Core& c) {
    const Hosts built_in;
    Hosts& h = hosts();
    const struct {
        const char* variable;
        QString Hosts::*host;
    } kVariables[] = {
        {"QUORBELIX_QUOTE_HOST", &Hosts::quote_primary},
        {"QUORBELIX_QUOTE_HOST2", &Hosts::quote_second},
        {"QUORBELIX_NEWS_HOST", &Hosts::headlines},
        {"QUORBELIX_HISTORY_HOST", &Hosts::price_history},
        {"QUORBELIX_STOCKIDEA_HOST", &Hosts::stock_idea},
    };
    for (const auto& v : kVariables) {
        // Reset first, so an unset variable brings back the built-in value on a repeated read.
        h.*v.host = built_in.*v.host;
        const QString value = qEnvironmentVariable(v.variable).trimmed();
        if (value.isEmpty()) continue;
        if (is_host_and_port(value)) {
            h.*v.host = value;
            continue;
        }
        // Logged only: a box at every start would not help the user more than the log.
        c.append_log(QStringLiteral("Warning: ") + QString::fromLatin1(v.variable) + QStringLiteral(" is not host[:port]: \"") +
                     value_in_message(value) + QStringLiteral("\". Using ") + built_in.*v.host);
    }
}

} // namespace qb::service_hosts
