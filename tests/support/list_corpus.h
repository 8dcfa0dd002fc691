#pragma once
// The message list's corpus (tests/views/data/list-corpus.mbox, written by Python's email package)
// stored into a folder as a receive stores it, and the orders Python computed for it
// (list-corpus-sorted.tsv, tools/gen_list_corpus_orders.py): each order's Message-IDs, top to
// bottom.
//
// Header only: the journeys and the benchmarks may use it.

#include "mail/mail_manager.h"
#include "mail/store_received.h"
#include "support/fake_store_rules.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace list_corpus {

// The messages of a mailbox in the "From " line format, cut as Python's mailbox reader cuts them:
// a message runs from the line after its "From " line to the next "From " line, less the one
// empty line that separates the two.
inline std::vector<QByteArray> SplitMailbox(const QByteArray& mailbox)
{
    std::vector<QByteArray> messages;
    qsizetype start = -1;
    qsizetype position = 0;
    bool lastWasEmpty = false;
    const auto finish = [&](qsizetype end) {
        if (start >= 0)
            messages.push_back(mailbox.sliced(start, (lastWasEmpty ? end - 1 : end) - start));
    };
    while (position < mailbox.size()) {
        qsizetype lineEnd = mailbox.indexOf('\n', position);
        lineEnd = lineEnd < 0 ? mailbox.size() : lineEnd + 1;
        const QByteArrayView line = QByteArrayView(mailbox).sliced(position, lineEnd - position);
        if (line.startsWith("From ")) {
            finish(position);
            start = lineEnd;
            lastWasEmpty = false;
        } else {
            lastWasEmpty = line == "\n";
        }
        position = lineEnd;
    }
    finish(mailbox.size());
    return messages;
}

// A message as a POP3 server hands it over: CR LF line ends, dot-stuffed, ended by a line ".".
inline QByteArray Pop3Transfer(const QByteArray& message)
{
    QByteArray lines = message;
    if (lines.endsWith('\n'))
        lines.chop(1);
    QByteArray transfer;
    transfer.reserve(lines.size() + lines.size() / 16 + 8);
    for (const QByteArray& line : lines.split('\n')) {
        if (line.startsWith('.'))
            transfer.append('.');
        transfer.append(line);
        transfer.append("\r\n");
    }
    transfer.append(".\r\n");
    return transfer;
}

// While the corpus is stored no window is told anything.
class QuietStoreViews : public StoreViewUpdates {
public:
    void AppendStoredMessage(const QString&, const QString&, const QString&, int, const QString&, const QString&,
                             int) override
    {}
    void NoteFolderModified(const QString&, bool) override {}
    void WarningBeep() override {}
};

// Stores every message of the mailbox file into the folder (its ".ctx" path) on this thread;
// the number stored.
inline int Store(const QString& mailboxPath, const QString& folder)
{
    QFile file(mailboxPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    FakeStoreRules rules;
    QuietStoreViews views;
    StoreRulesStep* const previousRules = SetStoreRulesStep(&rules);
    StoreViewUpdates* const previousViews = SetStoreViewUpdates(&views);
    int stored = 0;
    for (const QByteArray& message : SplitMailbox(file.readAll())) {
        int ruleHit = -1;
        if (TheMailManager().StoreReceivedMessage(nullptr, Pop3Transfer(message), folder, 2, nullptr, &ruleHit, true,
                                                  false))
            ++stored;
    }
    SetStoreRulesStep(previousRules);
    SetStoreViewUpdates(previousViews);
    return stored;
}

// The orders of list-corpus-sorted.tsv by name ("date-ascending", ...): Message-IDs top to bottom.
inline QHash<QString, QStringList> ReadOrders(const QString& path)
{
    QHash<QString, QStringList> orders;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return orders;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0)
            orders.insert(QString::fromUtf8(line.left(tab)),
                          QString::fromUtf8(line.mid(tab + 1)).split(u' ', Qt::SkipEmptyParts));
    }
    return orders;
}

}  // namespace list_corpus
