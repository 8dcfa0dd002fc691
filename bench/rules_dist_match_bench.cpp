// One received message against 1,000 sorting rules of mixed items, operators and match options,
// none of which matches until the last: every rule is evaluated, once per message. A store holds
// at most 500 rules, so the 1,000 are two full stores applied one after the other (the message is
// parsed once for each). The message
// comes in its stored form (decoded, as the store hands it to the rules) and in its received form
// (one byte per character, encoded words and an ISO-2022-JP body still to decode).

#include "foundation/mailer_settings.h"
#include "rules/sorting/dist_maneger.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kStoredHeader
    = u"Return-Path: <list-bounces@example.jp>\r\n"
      u"Received: from mx.example.jp (mx.example.jp [192.0.2.10])\r\n"
      u"\tby mail.example.net with ESMTP id 4F2A1B3C; Tue, 15 Dec 2026 09:12:33 +0900\r\n"
      u"Received: from list.example.jp by mx.example.jp; Tue, 15 Dec 2026 09:12:30 +0900\r\n"
      u"From: 山田 太郎 <yamada@example.jp>\r\n"
      u"To: dev-ml@example.jp, 鈴木 一郎 <suzuki@example.net>\r\n"
      u"Cc: team@example.jp\r\n"
      u"Subject: [dev:01234] 会議のお知らせ（第３回）\r\n"
      u"Date: Tue, 15 Dec 2026 09:12:28 +0900\r\n"
      u"Message-Id: <20261215091228.4F2A@example.jp>\r\n"
      u"Reply-To: dev-ml@example.jp\r\n"
      u"Sender: dev-ml-owner@example.jp\r\n"
      u"X-ML-Name: 開発メーリングリスト\r\n"
      u"X-Mail-Count: 01234\r\n"
      u"X-Mailer: Example Mailer 1.0\r\n"
      u"X-Priority: 3 (Normal)\r\n"
      u"MIME-Version: 1.0\r\n"
      u"Content-Type: text/plain; charset=ISO-2022-JP\r\n"
      u"Content-Transfer-Encoding: 7bit\r\n"_s;

const QString kStoredMessage = kStoredHeader + u"\r\nお疲れさまです。\r\n来週の会議は第二会議室で行います。\r\n.\r\n"_s;

// The same message as received: the Japanese header values as encoded words, the body in
// ISO-2022-JP, one byte per character.
const QString kReceivedMessage = QString::fromLatin1(
    QByteArray("Return-Path: <list-bounces@example.jp>\r\n"
               "Received: from mx.example.jp (mx.example.jp [192.0.2.10])\r\n"
               "\tby mail.example.net with ESMTP id 4F2A1B3C; Tue, 15 Dec 2026 09:12:33 +0900\r\n"
               "Received: from list.example.jp by mx.example.jp; Tue, 15 Dec 2026 09:12:30 +0900\r\n"
               "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQiAbJEJCQE86GyhC?= <yamada@example.jp>\r\n"
               "To: dev-ml@example.jp, =?ISO-2022-JP?B?GyRCTmtMWhsoQiAbJEIwbE86GyhC?= "
               "<suzuki@example.net>\r\n"
               "Cc: team@example.jp\r\n"
               "Subject: [dev:01234] =?ISO-2022-JP?B?GyRCMnE1RCROJCpDTiRpJDshSkJoIzMycyFLGyhC?=\r\n"
               "Date: Tue, 15 Dec 2026 09:12:28 +0900\r\n"
               "Message-Id: <20261215091228.4F2A@example.jp>\r\n"
               "Reply-To: dev-ml@example.jp\r\n"
               "Sender: dev-ml-owner@example.jp\r\n"
               "X-ML-Name: =?ISO-2022-JP?B?GyRCMytILyVhITwlaiVzJTAlaiU5JUgbKEI=?=\r\n"
               "X-Mail-Count: 01234\r\n"
               "X-Mailer: Example Mailer 1.0\r\n"
               "X-Priority: 3 (Normal)\r\n"
               "MIME-Version: 1.0\r\n"
               "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
               "Content-Transfer-Encoding: 7bit\r\n"
               "\r\n"
               "\x1b$B$*Hh$l$5$^$G$9!#\x1b(B\r\n"
               ".\r\n"));

// 500 receive rules from number first on, none of which matches the message: items 0 to 22 in
// turn, the four operators in turn, every tenth a regular expression and every tenth (another)
// widths alike, every fifth with a second condition (OR). The negated operators name a text the
// value holds, so that they fail too. The last rule's matches when lastMatches.
std::unique_ptr<CDistManeger> MakeRules(int first, bool lastMatches)
{
    struct Negated {
        int item;
        const char16_t* value;
    };
    static const Negated held[]
        = {{DistItemCc, u"team@example.jp"}, {6, u"dev-ml@example.jp"}, {13, u"Example Mailer 1.0"}};
    auto store = std::make_unique<CDistManeger>();
    for (int n = 0; n < MaxDistRules; ++n) {
        const int i = first + n;
        DistRule& rule = store->rules[size_t(n)];
        rule.StateWord = 1;
        const int options = i % 10 == 3 ? DistOptionRegex : i % 10 == 7 ? DistOptionWidthsAlike : 0;
        switch (i % 4) {
        case 0:
        case 1:
            rule.Item1 = i % 23;
            rule.Options1 = options | (i % 4 == 1 ? DistOperatorEquals : 0);
            rule.Pattern1 = options == DistOptionRegex         ? u"第[0-9]+回.*議事録%1"_s.arg(i)
                            : options == DistOptionWidthsAlike ? u"ﾃｽﾄ案件%1"_s.arg(i)
                                                               : u"project-%1@example.org"_s.arg(i);
            break;
        case 2: {
            const Negated& negated = held[size_t(i / 4) % std::size(held)];
            rule.Item1 = negated.item;
            rule.Options1 = options | DistOperatorNotContains;
            rule.Pattern1 = QString::fromUtf16(negated.value).left(6);
            break;
        }
        default: {
            const Negated& negated = held[size_t(i / 4) % std::size(held)];
            rule.Item1 = negated.item;
            rule.Options1 = (options & ~DistOptionRegex) | DistOperatorNotEquals;
            rule.Pattern1 = QString::fromUtf16(negated.value);
            break;
        }
        }
        if (i % 5 == 0) {
            rule.Conjunction = DistOr;
            rule.Item2 = (i / 5) % 20;
            rule.Pattern2 = u"取引先%1"_s.arg(i);
        }
        rule.TargetFolder = u"/nonexistent/Account/Account1/受信/%1.ctx"_s.arg(i);
        rule.Action = 1 + i % 8;
    }
    if (lastMatches) {
        DistRule& last = store->rules[MaxDistRules - 1];
        last.Item1 = DistItemSubject;
        last.Options1 = DistOptionRegex;
        last.Pattern1 = u"会議.*第３回"_s;
        last.Conjunction = DistOneCondition;
    }
    store->count = MaxDistRules;
    return store;
}

void Match(benchmark::State& state, const QString& message)
{
    const auto firstHalf = MakeRules(0, false);
    const auto secondHalf = MakeRules(MaxDistRules, true);
    const int firstMask = firstHalf->GetNeededHeaderMask(DistSetReceive);
    const int secondMask = secondHalf->GetNeededHeaderMask(DistSetReceive);
    for (auto _ : state) {
        const DistResult none = firstHalf->ApplyDistRules(DistSetReceive, message, firstMask);
        const DistResult last = secondHalf->ApplyDistRules(DistSetReceive, message, secondMask);
        if (none.ruleHit != 0 || last.ruleHit != MaxDistRules)
            state.SkipWithError("a rule other than the last decided");
        benchmark::DoNotOptimize(last.mark);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ThousandRulesStoredMessage(benchmark::State& state)
{
    Match(state, kStoredMessage);
}
BENCHMARK(BM_ThousandRulesStoredMessage)->Unit(benchmark::kMicrosecond);

void BM_ThousandRulesReceivedMessage(benchmark::State& state)
{
    Match(state, kReceivedMessage);
}
BENCHMARK(BM_ThousandRulesReceivedMessage)->Unit(benchmark::kMicrosecond);

}  // namespace
