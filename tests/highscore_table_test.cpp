/*
 * Tests the table rules that work directly on HighscoreSlots, with no screen. They cover the
 * defaults for each colour count, the rule for earning a place, and the sort that brings the new
 * entry in slot 10 into the table. Rows are written as "name score" text, parsed into pairs and
 * compared with the whole slot array, so each case states every slot.
 */
#include "harness.h"
#include "test_support.h"

#include "highscore/table.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace harness;
using namespace highscore;

namespace {

using Row = std::pair<std::string, int>;

// Sets the name and score of each slot from 0 on; the rows must not outnumber the slots.
void fill(HighscoreSlots& slots, const std::vector<Row>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        setName(slots[i], rows[i].first.c_str());
        slots[i].score = rows[i].second;
    }
}

// "A 10, B 9, ..." as rows.
std::vector<Row> parse(const std::string& text)
{
    // Reads a name and a number, then swallows one separator character. Reading the score stops at
    // the comma, so "A 10, B 9" gives ("A", 10) and ("B", 9). The loop ends at the first name or
    // number that cannot be read.
    std::vector<Row> rows;
    std::istringstream in(text);
    std::string name;
    int score = 0;
    char comma = 0;
    while (in >> name >> score) {
        rows.emplace_back(name, score);
        in >> comma;
    }
    return rows;
}

std::vector<Row> rowsOf(const HighscoreSlots& slots)
{
    std::vector<Row> rows;
    // Every slot is copied, the scratch slot in the last place included.
    for (const HighscoreEntry& e : slots) rows.emplace_back(e.name, e.score);
    return rows;
}

using HighscoreTableRules = PlainTest;

TEST_F(HighscoreTableRules, DefaultsDivideTheBasesByTheColours)
{
    for (int colours : {3, 4, 5}) {
        HighscoreSlots slots{};
        // Every slot starts with a long name and a negative score, so the comparison shows
        // fillDefaults overwrites all of them, the scratch slot too.
        fill(slots, std::vector<Row>(kSlots, Row{"Somebody Longer", -7}));
        fillDefaults(slots, colours);
        // The ten places, then the scratch slot.
        std::vector<Row> want = support::defaultPlaces(colours);
        want.emplace_back("none", 100);
        EXPECT_EQ(rowsOf(slots), want) << colours << " colours";
    }
}

TEST_F(HighscoreTableRules, APlaceNeedsMoreThanTheTenthSlotHolds)
{
    HighscoreSlots slots{};
    fillDefaults(slots, 4);
    // With four colours the tenth default holds 250, and a place needs a strictly greater score.
    EXPECT_FALSE(earnsPlace(250, slots));
    EXPECT_TRUE(earnsPlace(251, slots));
    // The tenth slot as the file left it, not the lowest score of the table.
    slots[3].score = 10;
    // Only slot 9 decides: the low score put in slot 3 changes nothing, and 900 in slot 9 calls
    // for 901.
    slots[9].score = 900;
    EXPECT_FALSE(earnsPlace(900, slots));
    EXPECT_TRUE(earnsPlace(901, slots));
    // With -1 in slot 9, zero earns a place and -1 does not.
    slots[9].score = -1;
    EXPECT_TRUE(earnsPlace(0, slots));
    EXPECT_FALSE(earnsPlace(-1, slots));
}

TEST_F(HighscoreTableRules, SortsANewEntryIntoTheTable)
{
    struct Case {
        const char* what;
        const char* before;  // slots 0 to 10, slot 10 the new entry
        const char* after;
    };
    const Case cases[] = {
        {"worked example: the new entry goes below its equals, each run of equals turns by one",
         "A 10, B 9, C 8, D 8, E 8, F 6, G 5, H 4, I 3, J 2, K 9",
         "A 10, B 9, K 9, D 8, E 8, C 8, F 6, G 5, H 4, I 3, J 2"},
        {"a run of equal scores down to the tenth place loses its first entry",
         "A 5, B 5, C 5, D 5, E 5, F 5, G 5, H 5, I 5, J 5, K 6",
         "K 6, B 5, C 5, D 5, E 5, F 5, G 5, H 5, I 5, J 5, A 5"},
        {"a new best moves every entry down one place",
         "A 10, B 9, C 8, D 7, E 6, F 5, G 4, H 3, I 2, J 1, K 11",
         "K 11, A 10, B 9, C 8, D 7, E 6, F 5, G 4, H 3, I 2, J 1"},
        {"a new entry equal to the lowest stays out",
         "A 10, B 9, C 8, D 7, E 6, F 5, G 4, H 3, I 2, J 1, K 1",
         "A 10, B 9, C 8, D 7, E 6, F 5, G 4, H 3, I 2, J 1, K 1"},
        {"a table read out of order comes out descending, its equals shuffled by the exchanges",
         "A 1, B 3, C -1, D 3, E 7, F 0, G 2, H 9, I 3, J 5, K 4",
         "H 9, E 7, J 5, K 4, D 3, I 3, B 3, G 2, A 1, F 0, C -1"},
    };
    // Each case sorts and compares all eleven slots, so the entry pushed out of the ten places is
    // checked as well, in slot 10.
    for (const Case& c : cases) {
        HighscoreSlots slots{};
        fill(slots, parse(c.before));
        sortEntries(slots);
        EXPECT_EQ(rowsOf(slots), parse(c.after)) << c.what;
    }
}

TEST_F(HighscoreTableRules, DefaultScratchEntryStaysOutOfTheDefaults)
{
    for (int colours : {3, 4, 5}) {
        HighscoreSlots slots{};
        fillDefaults(slots, colours);
        HighscoreSlots sorted{};
        fillDefaults(sorted, colours);
        // For each colour count, sorting the defaults leaves every slot where it was, the scratch
        // entry in slot 10 included.
        sortEntries(sorted);
        EXPECT_EQ(rowsOf(sorted), rowsOf(slots)) << colours << " colours";
    }
}

}  // namespace
