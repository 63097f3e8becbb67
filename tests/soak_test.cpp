// A long, seeded stream of random input through the whole program, headless:
// pointer motions, buttons, keys and close requests reach the menu, the
// settings screen, the about screen, games, their finish screens, the name
// entry and the table. Nothing may crash, a sanitizer build must find no leak,
// and the files on disk must stay well-formed.
//
// The soak is cut into shards that run side by side, each a test of its own
// with its own home folder: shard k plays its share of the events from its
// own range of the one seeded random stream, so together they handle as many
// events as one long soak would, never on the same input twice.
#include "harness.h"
#include "test_support.h"

#include "frontend/app.h"
#include "game/board.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace harness;
using namespace support;

namespace {

constexpr size_t kEvents = 40000;  // events handled by the program, over all shards
// Small enough pieces to share two cores with the rest of the suite, and one
// for each of eight cores.
constexpr int kShards = 8;
constexpr size_t kChunk = 600;  // random events offered to one run
static_assert(kEvents % kShards == 0, "every shard handles the same number of events");

constexpr std::mt19937::result_type kSeed = 20261214u;
// Each shard's range of the random stream: far more draws than a shard makes
// (about ten per event handled), checked at its end.
constexpr unsigned long long kDrawsPerShard = 1'000'000;
// The games of shard k are dealt at 1700000000 + k * kDealsPerShard + run.
constexpr int kDealsPerShard = 1000;

// The seeded random stream, from a given point on, counting what it hands out.
class Stream {
  public:
    using result_type = std::mt19937::result_type;
    Stream(result_type seed, unsigned long long skip) : engine(seed) { engine.discard(skip); }
    static constexpr result_type min() { return std::mt19937::min(); }
    static constexpr result_type max() { return std::mt19937::max(); }
    result_type operator()()
    {
        ++draws;
        return engine();
    }
    unsigned long long drawn() const { return draws; }

  private:
    std::mt19937 engine;
    unsigned long long draws = 0;
};

// Where a player's pointer goes: mostly onto what can be pointed at.
struct Spot {
    int x;
    int y;
};

Spot randomSpot(Stream& rng)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3:  // a cell of the board, or just beside it
            return {pick(kBoardLeft - 8, kBoardRight + 8), pick(kBoardTop - 7, kBoardBottom + 8)};
        case 4:
        case 5:  // the menu's items and the gaps between them
            return {pick(290, 530), pick(240, 475)};
        case 6:
        case 7:  // the settings' options and okay button
            return {pick(325, 625), pick(295, 475)};
        default: return {pick(0, 799), pick(0, 599)};
    }
}

Step randomKey(Stream& rng)
{
    int roll = std::uniform_int_distribution<int>(0, 99)(rng);
    if (roll < 50) return key(static_cast<SDLKey>(SDLK_a + roll % 26));
    if (roll < 65) return key(SDLK_RETURN);
    if (roll < 76) return key(SDLK_BACKSPACE);
    if (roll < 77) return key(SDLK_ESCAPE);
    const SDLKey others[] = {SDLK_SPACE, SDLK_0, SDLK_F1, SDLK_LSHIFT, SDLK_KP_ENTER, SDLK_DELETE, SDLK_UP};
    return key(others[roll % 7]);
}

std::vector<Step> randomStream(Stream& rng, size_t count)
{
    std::vector<Step> steps;
    steps.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        int roll = std::uniform_int_distribution<int>(0, 999)(rng);
        Spot at = randomSpot(rng);
        if (roll < 450) {
            steps.push_back(motion(at.x, at.y));
        } else if (roll < 700) {
            steps.push_back(button(at.x, at.y, static_cast<Uint8>(1 + roll % 5)));
        } else if (roll < 750) {
            steps.push_back(buttonUp(at.x, at.y));
        } else if (roll < 950) {
            steps.push_back(randomKey(rng));
        } else if (roll < 980) {
            steps.push_back(keyUp(SDLK_a));
        } else if (roll < 982) {
            steps.push_back(quit());
        } else {
            steps.push_back(other(SDL_ACTIVEEVENT));
        }
    }
    return steps;
}

// A game played at random to its end by a player who follows the board: the
// click acts on the cell of the last pointer motion over the board, so the
// player knows when the game ends. Then a key for the finish screen, random
// typing and Return for the name entry (or, when the score earns no place,
// for the table and the menu, where letters do nothing), a key for the table.
std::vector<Step> randomGame(Stream& rng, int colours, time_t dealTime)
{
    using namespace board;
    constexpr int w = kBoardColumns, h = kBoardRows;
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<int> cells = dealtCells(dealTime, colours);

    std::vector<Step> steps = {pointAtItem(kNewGameItem), clickOnItem(kNewGameItem)};
    int cursor = -1;
    bool ended = false;
    for (int i = 0; i < 3000 && !ended; ++i) {
        int roll = pick(0, 99);
        bool onBoard = pick(0, 9) < 8;
        int x = onBoard ? pick(kBoardLeft, kBoardRight) : pick(0, 799);
        int y = onBoard ? pick(kBoardTop, kBoardBottom) : pick(0, 599);
        if (roll < 55) {
            steps.push_back(motion(x, y));
            if (x >= kBoardLeft && x <= kBoardRight && y >= kBoardTop && y <= kBoardBottom)
                cursor = (y - kBoardTop) / kCellSize * w + (x - kBoardLeft) / kCellSize;
        } else if (roll < 90) {
            steps.push_back(button(x, y, static_cast<Uint8>(pick(1, 5))));
            if (cursor >= 0 && cells[cursor] >= 0 &&
                hasSameNeighbour(cells.data(), w, h, cursor / w, cursor % w)) {
                removeGroup(cells.data(), w, h, cursor / w, cursor % w, cells[cursor]);
                settle(cells.data(), w, h);
                ended = boardStatus(cells.data(), w, h) != kMovesLeft;
            }
        } else if (roll < 94) {
            steps.push_back(key(static_cast<SDLKey>(SDLK_a + pick(0, 25))));
        } else if (roll < 97) {
            steps.push_back(buttonUp(x, y));
        } else {
            steps.push_back(other(SDL_ACTIVEEVENT));
        }
    }
    if (!ended) {
        steps.push_back(key(SDLK_ESCAPE));  // a board without pairs can only be left
        return steps;
    }
    steps.push_back(pick(0, 1) ? key(SDLK_SPACE) : button(400, 300, SDL_BUTTON_RIGHT));
    for (int i = pick(0, 14); i > 0; --i)
        steps.push_back(pick(0, 4) ? key(static_cast<SDLKey>(SDLK_a + pick(0, 25))) : key(SDLK_BACKSPACE));
    steps.push_back(key(SDLK_RETURN));
    steps.push_back(key(SDLK_z));
    return steps;
}

// The number of colours the next game deals, from the settings file as the
// program left it.
int coloursInSettings(const std::string& path)
{
    if (!fileExists(path)) return 4;
    std::string bytes = readFile(path);
    size_t at = bytes.find("\nNrOfBalls = ");
    return at == std::string::npos ? 4 : bytes[at + 13] - '0';
}

// From any screen, these lead out of the program: Return ends the name entry,
// the finish screen and the about screen, Escape every other screen and the
// menu.
std::vector<Step> wayOut()
{
    std::vector<Step> steps;
    for (int i = 0; i < 8; ++i) {
        steps.push_back(key(SDLK_RETURN));
        steps.push_back(key(SDLK_ESCAPE));
    }
    return steps;
}

bool oneOf(const std::string& value, std::initializer_list<const char*> choices)
{
    for (const char* c : choices)
        if (value == c) return true;
    return false;
}

void expectWellFormedSettings(const std::string& bytes)
{
    const std::string& head = kSettingsHeader;
    ASSERT_EQ(bytes.substr(0, head.size()), head);
    std::istringstream in(bytes.substr(head.size()));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "");
    std::string values[5];
    const char* const keys[5] = {"BallScheme = ", "Effects = ", "Sound = ", "NrOfBalls = ", "Time = "};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(std::getline(in, line)) << bytes;
        ASSERT_EQ(line.substr(0, std::strlen(keys[i])), keys[i]) << bytes;
        values[i] = line.substr(std::strlen(keys[i]));
    }
    EXPECT_TRUE(in.eof()) << "the file ends right after the last digit: " << bytes;
    EXPECT_TRUE(oneOf(values[0], {"clear", "shiny", "woody", "smiley"})) << values[0];
    EXPECT_TRUE(oneOf(values[1], {"0", "1"})) << values[1];
    EXPECT_TRUE(oneOf(values[2], {"0", "1"})) << values[2];
    EXPECT_TRUE(oneOf(values[3], {"3", "4", "5"})) << values[3];
    EXPECT_TRUE(oneOf(values[4], {"500", "200", "100", "50"})) << values[4];
}

// Ten records of a name the program can produce (letters, at most 15 of
// them) and a score of digits, in descending order of score.
void expectWellFormedTable(const std::string& bytes)
{
    const std::string& head = kTableHeader;
    ASSERT_EQ(bytes.substr(0, head.size()), head);
    ASSERT_EQ(bytes.back(), '\n');
    std::istringstream in(bytes.substr(head.size()));
    std::string line;
    int records = 0;
    long previous = -1;
    while (std::getline(in, line)) {
        SCOPED_TRACE("record " + std::to_string(records) + ": " + line);
        size_t first = line.find(';');
        ASSERT_NE(first, std::string::npos);
        ASSERT_EQ(line.back(), ';');
        std::string name = line.substr(0, first);
        std::string score = line.substr(first + 1, line.size() - first - 2);
        ASSERT_TRUE(!name.empty() && name.size() <= 15);
        for (char c : name) ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(c)));
        ASSERT_TRUE(!score.empty() && score.size() <= 9);
        for (char c : score) ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(c)));
        long value = std::stol(score);
        if (previous >= 0) {
            EXPECT_LE(value, previous);
        }
        previous = value;
        ++records;
    }
    EXPECT_EQ(records, 10);
}

// What each screen does when it is entered: the settings, the about screen, a
// game, the finish screen, the name entry and the table.
const char* const kScreenCalls[] = {"IMG_Load pics/okay.png",      "IMG_Load pics/LorventPic.jpg",
                                    "IMG_Load pics/GamePic.jpg",   "IMG_Load pics/FinishPic.png",
                                    "SDL_EnableKeyRepeat 300 100", "IMG_Load pics/HighscorePic.png"};

class Soak : public PlainTest, public ::testing::WithParamInterface<int> {};

TEST_P(Soak, LongRandomInputThroughEveryScreen)
{
    const int shard = GetParam();
    Stream rng(kSeed, static_cast<unsigned long long>(shard) * kDrawsPerShard);
    const std::string countFile = home + "/consumed";
    size_t handled = 0;
    int runs = 0;
    std::vector<size_t> visits(std::size(kScreenCalls));
    while (handled < kEvents / kShards) {
        // Each run starts the program afresh (an Escape or a close request in
        // the menu ends it); every other run begins with a game played to its
        // end, and all go on with random input.
        ASSERT_LT(runs, kDealsPerShard);
        const time_t now = 1700000000 + shard * kDealsPerShard + runs;
        std::vector<Step> steps;
        if (runs % 2 == 1) steps = randomGame(rng, coloursInSettings(home + "/.corrivanerc"), now);
        for (const Step& s : randomStream(rng, kChunk)) steps.push_back(s);
        for (const Step& s : wayOut()) steps.push_back(s);
        script(steps);
        setTime(now);
        ChildResult r = runInChild(
            [&] {
                int status = corrivane::corrivaneMain();
                {
                    std::ofstream counts(countFile);
                    counts << (steps.size() - remaining());
                    for (const char* call : kScreenCalls) counts << ' ' << countCalls(call);
                }
                std::exit(status);
            },
            /*leakCheck=*/true);
        ++runs;
        ASSERT_EQ(r.status, 0) << "run " << runs << "\n" << r.err;
        EXPECT_EQ(r.err, "") << "run " << runs;
        ASSERT_GE(r.out.size(), kFarewell.size());
        EXPECT_EQ(r.out.substr(r.out.size() - kFarewell.size()), kFarewell) << "run " << runs;
        size_t consumed = 0;
        std::ifstream counts(countFile);
        counts >> consumed;
        for (size_t& v : visits) {
            size_t n = 0;
            counts >> n;
            v += n;
        }
        ASSERT_GT(consumed, 0u);
        handled += consumed;
    }
    RecordProperty("runs", runs);
    RecordProperty("draws", std::to_string(rng.drawn()));
    EXPECT_LE(rng.drawn(), kDrawsPerShard) << "shard " << shard << " ran into the next one's input";
    // The stream reached every screen.
    for (size_t i = 0; i < visits.size(); ++i) EXPECT_GT(visits[i], 0u) << kScreenCalls[i];

    if (fileExists(home + "/.corrivanerc")) expectWellFormedSettings(readFile(home + "/.corrivanerc"));
    for (const char* ext : {"3", "4", "5"}) {
        std::string path = home + "/.corrivane/highscore." + ext;
        if (fileExists(path)) {
            SCOPED_TRACE(path);
            expectWellFormedTable(readFile(path));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, Soak, ::testing::Range(0, kShards));

}  // namespace
