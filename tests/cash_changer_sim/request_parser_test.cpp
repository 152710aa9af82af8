// The control surface's grammar: what each line means, and what a line that means nothing is told.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "surface/request_parser.h"

namespace cash_changer_sim {
namespace {

using ::testing::HasSubstr;
using Action = Request::Action;

// Feeds single request lines to ParseRequest and checks what comes back: a parsed request, or an
// error text, together with the action word to echo. Two tables drive the broad checks, one of
// lines that must parse and one of lines that must be refused, while a separate test reads the
// argument fields that the first table leaves unchecked. The last test compares the parser with
// UsageLines, so that the help text and the accepted words stay in step.
struct GoodCase {
  const char* line;
  Action action;
};

TEST(RequestParser, UnderstandsEveryAction) {
  // Spaces around the word, a tab as the separator and a trailing LF or CR LF all have to be
  // tolerated. One first word can lead to several actions: "burst" alone asks for its state, while
  // "burst 100000", "burst for" and "burst stop" are three others. The on/off and greedy/full
  // pairs share one action each, so this table can't tell them apart; the argument test below
  // does.
  const GoodCase cases[] = {
      {"help", Action::kHelp},
      {"state", Action::kState},
      {"  state  \r\n", Action::kState},
      {"reset", Action::kReset},
      {"insert 1000:2,500:1", Action::kInsert},
      {"stock\t100:10;1000:3", Action::kStock},
      {"take", Action::kTake},
      {"jam", Action::kJam},
      {"clear\n", Action::kClear},
      {"cashbox open", Action::kCashBoxOpen},
      {"cashbox close", Action::kCashBoxClose},
      {"cashbox empty", Action::kCashBoxEmpty},
      {"fail DispenseChange 114 201", Action::kFail},
      {"fail none", Action::kFailNone},
      {"delay FixDeposit 500", Action::kDelay},
      {"delays realistic", Action::kDelaysRealistic},
      {"delays zero", Action::kDelaysZero},
      {"status-text", Action::kStatusText},
      {"status-text Hopper low", Action::kStatusText},
      {"burst 100000", Action::kBurst},
      {"burst for 10000 5", Action::kBurstFor},
      {"burst stop", Action::kBurstStop},
      {"burst", Action::kBurstState},
      {"calls", Action::kCalls},
      {"calls clear", Action::kCallsClear},
      {"realtime on", Action::kRealTime},
      {"realtime off", Action::kRealTime},
      {"change greedy", Action::kChange},
      {"change full", Action::kChange},
      {"pump on", Action::kPump},
      {"pump off\r\n", Action::kPump},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedRequest parsed = ParseRequest(c.line);
    // Fatal, because the next line dereferences the request. It ends the test at the first refused
    // row and prints the parser's own error.
    ASSERT_TRUE(parsed.request.has_value()) << parsed.error;
    EXPECT_EQ(parsed.request->action, c.action);
  }
}

TEST(RequestParser, ReadsTheArgumentsOfEachAction) {
  // A semicolon separates the entries here and a comma does in the table above; both are accepted.
  // An item holds an index into kDenominations, not the money value, so "1000:2" is checked by
  // looking up the value at that index.
  ParsedRequest insert = ParseRequest("insert 1000:2;500:1");
  ASSERT_TRUE(insert.request);
  ASSERT_EQ(insert.request->items.size(), 2u);
  EXPECT_EQ(kDenominations[insert.request->items[0].index].value, 1000);
  EXPECT_EQ(insert.request->items[0].count, 2);
  EXPECT_EQ(kDenominations[insert.request->items[1].index].value, 500);

  // Member names match whatever their case: "dispensechange" gives kDispenseChange, as
  // DEVICEENABLED gives kDeviceEnabled below. Two decimal numbers make a kOpos fault, the code
  // first and the extended code second.
  ParsedRequest opos = ParseRequest("fail dispensechange 114 201");
  ASSERT_TRUE(opos.request);
  EXPECT_EQ(opos.request->member, Member::kDispenseChange);
  EXPECT_EQ(opos.request->fault.kind, Fault::Kind::kOpos);
  EXPECT_EQ(opos.request->fault.code, 114);
  EXPECT_EQ(opos.request->fault.extended, 201);

  ParsedRequest com = ParseRequest("fail Open com 0x80004005");
  ASSERT_TRUE(com.request);
  EXPECT_EQ(com.request->member, Member::kOpen);
  EXPECT_EQ(com.request->fault.kind, Fault::Kind::kCom);
  // The cast puts both sides in unsigned form: as a signed 32-bit long, 0x80004005 reads as
  // -2147467259.
  EXPECT_EQ(static_cast<unsigned long>(com.request->fault.hresult), 0x80004005UL);
  EXPECT_FALSE(com.request->fault.direct);

  ParsedRequest direct = ParseRequest("fail DepositAmount com -2147352567 direct");
  ASSERT_TRUE(direct.request);
  // An HRESULT may also be written as a signed decimal; -2147352567 is 0x80020009. The trailing
  // "direct" sets the flag that stayed false in the case before.
  EXPECT_EQ(direct.request->fault.hresult, -2147352567L);
  EXPECT_TRUE(direct.request->fault.direct);

  ParsedRequest delay = ParseRequest("delay DEVICEENABLED 1500");
  ASSERT_TRUE(delay.request);
  EXPECT_EQ(delay.request->member, Member::kDeviceEnabled);
  EXPECT_EQ(delay.request->milliseconds, 1500);

  // Only the ends of the text are trimmed. The two spaces after the action word and the CR LF go,
  // but the double space inside "Hopper  low" and the non-ASCII characters must survive.
  ParsedRequest text = ParseRequest("status-text  Hopper  low: 残り少ない\r\n");
  ASSERT_TRUE(text.request);
  EXPECT_EQ(text.request->text, std::string("Hopper  low: 残り少ない"));
  EXPECT_FALSE(ParseRequest("status-text").request->text.has_value());

  ParsedRequest burst = ParseRequest("burst 100000 1000000");
  ASSERT_TRUE(burst.request);
  EXPECT_EQ(burst.request->count, 100000);
  EXPECT_EQ(burst.request->first, 1000000);
  EXPECT_EQ(ParseRequest("burst 7").request->first, 1) << "numbered from 1 by default";
  // The number after "for" lands in milliseconds rather than in count, and the first number may be
  // negative.
  ParsedRequest timed = ParseRequest("burst for 2500 -4");
  ASSERT_TRUE(timed.request);
  EXPECT_EQ(timed.request->milliseconds, 2500);
  EXPECT_EQ(timed.request->first, -4);

  // Both words of a pair give the same action, so only this field separates them.
  EXPECT_TRUE(ParseRequest("realtime on").request->on);
  EXPECT_FALSE(ParseRequest("realtime off").request->on);
  EXPECT_TRUE(ParseRequest("pump on").request->on);
  EXPECT_FALSE(ParseRequest("pump off").request->on);
  EXPECT_EQ(ParseRequest("change greedy").request->change, ChangeMaker::kGreedy);
  EXPECT_EQ(ParseRequest("change full").request->change, ChangeMaker::kFull);
}

// One refused line with the word to echo and a fragment of its error. The first two fields are
// std::string because some rows are built at run time, such as the one with 5000 letters.
struct BadCase {
  std::string line;
  std::string action;    // echoed
  const char* expected;  // in the error
};

TEST(RequestParser, SaysWhatWasExpected) {
  // Action words are case-sensitive, unlike member names, so "STATE" is unknown. Numbers that
  // don't fit are refused, not wrapped: 99999999999 exceeds 32 bits, and so does 0x1234567890. A
  // delay runs from 0 to 60000, so -1 and 60001 lie just outside. 0x0 and 5 are success codes and
  // can't serve as a failing HRESULT. An echoed word is cut to 32 characters, as the row of 100
  // x's shows.
  const BadCase cases[] = {
      {"", "", "expected an action"},
      {"   ", "", "expected an action"},
      {"dance", "dance", "unknown action 'dance'"},
      {"STATE", "STATE", "unknown action"},
      {"state now", "state", "expected nothing after 'state'"},
      {"insert", "insert", "insert CASHCOUNTS"},
      {"insert 1000:2 500:1", "insert", "insert CASHCOUNTS"},
      {"insert 1000:x", "insert", "decimal digits"},
      {"insert 999:1", "insert", "a denomination of"},
      {"stock 1000:99999999999999999999999", "stock", "decimal digits"},
      {"cashbox", "cashbox", "cashbox open"},
      {"cashbox shake", "cashbox", "cashbox open"},
      {"fail", "fail", "fail MEMBER CODE"},
      {"fail Dance 106", "fail", "a member of the control"},
      {"fail Open", "fail", "fail MEMBER CODE"},
      {"fail Open abc", "fail", "decimal codes"},
      {"fail Open 106 0 7", "fail", "decimal codes"},
      {"fail Open 99999999999", "fail", "decimal codes"},
      {"fail Open com", "fail", "with an HRESULT"},
      {"fail Open com 0x1234567890", "fail", "with an HRESULT"},
      {"fail Open com 0x0", "fail", "a failing HRESULT"},
      {"fail Open com 5", "fail", "a failing HRESULT"},
      {"fail Open com 0x80004005 later", "fail", "with an HRESULT"},
      {"delay Open", "delay", "delay MEMBER MS"},
      {"delay Open -1", "delay", "0 to 60000"},
      {"delay Open 60001", "delay", "0 to 60000"},
      {"delay Open 1e3", "delay", "0 to 60000"},
      {"delays slow", "delays", "delays realistic"},
      {"burst x", "burst", "burst COUNT [FIRST]"},
      {"burst 1 2 3", "burst", "burst COUNT [FIRST]"},
      {"burst for", "burst", "burst for MS [FIRST]"},
      {"burst for 1 2 3", "burst", "burst for MS [FIRST]"},
      {"burst 99999999999", "burst", "burst COUNT [FIRST]"},
      {"calls all", "calls", "'calls' or 'calls clear'"},
      {"realtime", "realtime", "'realtime on' or 'realtime off'"},
      {"realtime yes", "realtime", "'realtime on' or 'realtime off'"},
      {"realtime on now", "realtime", "'realtime on' or 'realtime off'"},
      {"change", "change", "'change greedy' or 'change full'"},
      {"change GREEDY", "change", "'change greedy' or 'change full'"},
      {"pump", "pump", "'pump on' or 'pump off'"},
      {"pump 1", "pump", "'pump on' or 'pump off'"},
      {"status-text \xff\xfe", "status-text", "UTF-8"},
      {"status-text " + std::string(5000, 'a'), "status-text", "at most 4096"},
      {"insert " + std::string(70000, '1'), "insert", "at most 65536"},
      {std::string(100, 'x'), std::string(32, 'x'), "unknown action"},
  };
  for (const BadCase& c : cases) {
    // Shortened because the longest row has 70007 characters, which would swamp the failure
    // output.
    SCOPED_TRACE(c.line.substr(0, 60));
    const ParsedRequest parsed = ParseRequest(c.line);
    EXPECT_FALSE(parsed.request.has_value());
    // The word is echoed even though the line is refused; it is empty when the line holds no word.
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_THAT(parsed.error, HasSubstr(c.expected));
    // Keeps a long input from being copied whole into its error message.
    EXPECT_LT(parsed.error.size(), 400u);
  }
}

TEST(RequestParser, HelpListsEveryAction) {
  const std::vector<std::string>& usage = UsageLines();
  // The first word of each usage line, in the order the help must give them. A new action needs
  // its word here at the matching position.
  const char* words[] = {"help", "state", "reset", "insert", "stock",       "take",  "jam",
                         "clear", "cashbox", "fail", "delay", "delays", "status-text", "burst",
                         "calls", "realtime", "change", "pump"};
  // Fatal, because the loop below indexes words by the size of usage.
  ASSERT_EQ(usage.size(), sizeof(words) / sizeof(words[0]));
  for (size_t i = 0; i < usage.size(); ++i) {
    // For a usage line without a space, find returns npos and substr takes the whole line.
    EXPECT_EQ(usage[i].substr(0, usage[i].find(' ')), words[i]);
    // Every word that help shows is one the parser knows.
    EXPECT_THAT(ParseRequest(words[i]).error, ::testing::Not(HasSubstr("unknown action")));
  }
}

}  // namespace
}  // namespace cash_changer_sim
