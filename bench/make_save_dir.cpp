// Writes a complete working directory for a benchmark run: a seeded, realistic character save
// file of about the asked size holding exactly 1000 player characters with distinct names, a small
// account save file, the four settings files, both templates and an empty output folder.
//
//   make_save_dir <directory> <size in MiB> [seed]
//
// The same size and seed always give the same bytes.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/vocabulary.h"

namespace {

// Also the divisor that shares the target size out among the players in WriteSaveFile, so each
// player gets one thousandth of the file.
constexpr int kPlayers = 1000;
// Counts the header as line one, so it means the header plus 80 more lines. WritePlayer uses it
// twice: as the last line a skill may stand on, and as the shortest length a section may have.
constexpr std::size_t kSkillWindow = 81;  // a player's section is never shorter, see WritePlayer
// The header plus the 50 lines after it.
constexpr std::size_t kScalarWindow = 51;

// splitmix64: tiny, fast, and the same sequence on every platform and library.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        // The state moves on by a fixed step and wraps at 64 bits, which is well defined for
        // unsigned types. The mixing below works on a copy and never feeds back into the state.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A whole number from low to high, both included.
    int Between(int low, int high) {
        // Needs low <= high, since an empty range would make the divisor zero. Between(-5, 60) has
        // 66 values: the remainder is 0 to 65, and adding low gives -5 to 60. The spans used here
        // are tiny beside 64 bits, so the remainder favours no value noticeably.
        return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }
    // Costs one draw whether the answer is yes or no. Chance(15) is true for 1 to 15 out of 1 to
    // 100.
    bool Chance(int percent) { return Between(1, 100) <= percent; }
    // Takes arrays and containers alike through std::size. The list must not be empty, and the
    // result is a reference into it, so the list has to outlive its use.
    template <typename List>
    const auto& Pick(const List& list) {
        return list[static_cast<std::size_t>(Between(0, static_cast<int>(std::size(list)) - 1))];
    }

  private:
    std::uint64_t state_;
};

// Buffered CR LF line writer that counts bytes and, for the player sections, lines.
class SaveWriter {
  public:
    // Binary mode keeps the C library from translating line ends, so the CR LF pairs reach the
    // disk as written and the byte count matches the file size.
    explicit SaveWriter(const std::filesystem::path& path)
        : file_(std::fopen(path.string().c_str(), "wb")) {
        if (!file_) throw std::runtime_error("cannot create " + path.string());
        // Line flushes as soon as the buffer reaches kFlushAt, so it is always shorter than that
        // when a line arrives. The extra 4096 bytes take that last line without a reallocation.
        buffer_.reserve(kFlushAt + 4096);
    }
    // Writes the tail that never reached kFlushAt. The body runs before the members are destroyed,
    // so the file is still open here and file_ closes it afterwards.
    ~SaveWriter() { Flush(); }
    // One writer owns one open file. Declaring the copy operations deleted also rules out moves,
    // so the section writers take it by reference.
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    void Line(std::string_view text) {
        buffer_.append(text);
        buffer_.append("\r\n");
        // Counts text still in the buffer too, so WriteSaveFile can compare Bytes() with its
        // target without flushing. "DIR=3" adds 5 + 2 = 7 bytes.
        bytes_ += text.size() + 2;
        ++lines_;
        if (buffer_.size() >= kFlushAt) Flush();
    }
    // Joins the pair first and makes a single Line call, so each key counts as exactly one line.
    // The window checks in WritePlayer rely on that.
    void Key(std::string_view key, std::string_view value) {
        std::string line(key);
        line += '=';
        line += value;
        Line(line);
    }
    // Plain int arguments, even a literal 0, land here, because an integer conversion is preferred
    // to building a string_view.
    void Key(std::string_view key, long long value) { Key(key, std::to_string(value)); }
    std::uint64_t Bytes() const { return bytes_; }
    std::uint64_t Lines() const { return lines_; }
    void Flush() {
        if (buffer_.empty()) return;
        // A short write, such as on a full disk, counts as a failure. The buffer is cleared only
        // after the whole block was accepted.
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size()) {
            throw std::runtime_error("write error");
        }
        buffer_.clear();
    }

  private:
    static constexpr std::size_t kFlushAt = std::size_t{1} << 20;
    // unique_ptr calls this only for a non-null pointer, so a failed fopen never leads to fclose.
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::string buffer_;
    std::uint64_t bytes_ = 0;
    // Runs over the whole file and is never reset; WritePlayer measures a section as the
    // difference from its starting value.
    std::uint64_t lines_ = 0;
};

// The digit count is an exact width, not a minimum: short values are filled with zeros and the
// upper digits of longer ones are dropped. Hex(0x100, 4) gives "00100", while Hex(0x123, 2) gives
// "023".
std::string Hex(std::uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(digits), '0');
    // Fills from the right, taking the lowest four bits each time and shifting the value down by
    // four.
    for (int i = digits - 1; i >= 0; --i, value >>= 4) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 15];
    }
    return "0" + text;  // save files write hexadecimal with a leading zero
}

// The bounds must not be negative, as the drawn number is converted to unsigned before it is
// printed.
std::string RandomHex(Random& random, int low, int high, int digits) {
    return Hex(static_cast<std::uint64_t>(random.Between(low, high)), digits);
}

std::string Point(Random& random) {
    return std::to_string(random.Between(100, 5100)) + "," +
           std::to_string(random.Between(100, 4000)) + "," + std::to_string(random.Between(-5, 60));
}

// All in lower case, so Capitalized has a letter to raise at the start of a name. With 39 entries
// and two to four per name, there are far more combinations than the 1000 names needed.
constexpr std::string_view kSyllables[] = {
    "al",  "bar", "cor", "dan",  "el",  "fen", "gar", "hal", "is",  "jor", "kel", "lan", "mor",
    "nor", "or",  "pel", "quin", "ra",  "sel", "tor", "ul",  "vor", "wen", "xa",  "yor", "zan",
    "ae",  "bri", "cy",  "dra",  "eth", "gwy", "ith", "ky",  "lys", "myr", "ny",  "oth", "ry",
};
constexpr std::string_view kSurnames[] = {
    "Stone", "Ash", "Vale", "Crow", "Frost", "Reed", "Black", "Hill", "Wolf", "Brook", "Thorn",
};

std::string Capitalized(std::string text) {
    // Works on ASCII only and ignores the locale: 'a' is 97 and 'A' is 65, hence the 32. Empty
    // text and text that starts with anything else come back unchanged.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 32);
    return text;
}

// A name of at most 19 characters (the longest a NAME key line carries) made of letters and
// blanks only, so that it is also a plain file name.
std::string PlayerName(Random& random, std::set<std::string>& taken) {
    // Draws whole names until one fits and is new. Nothing is cut to length, because cutting could
    // create duplicates.
    for (;;) {
        std::string name;
        const int syllables = random.Between(2, 4);
        for (int i = 0; i < syllables; ++i) name += random.Pick(kSyllables);
        name = Capitalized(name);
        if (random.Chance(25)) {
            name += ' ';
            name += random.Pick(kSurnames);
        }
        if (random.Chance(10)) name += std::to_string(random.Between(1, 99));
        // The length is tested first, so a name that is too long never enters the set. Four times
        // "quin" plus " Stone" is 16 + 6 = 22 characters and is drawn again. insert reports false
        // for a name already taken.
        if (name.size() <= 19 && taken.insert(name).second) return name;
    }
}

// WritePlayer takes these from the front without choosing. It asks for at most 12, so the index
// stays inside the array.
constexpr std::string_view kEvents[] = {
    "e_must_wait",    "e_stat_limit", "e_teleport_fix", "e_fix_pet_rez", "e_wrong_client",
    "e_fix_paralyze", "e_taming",     "e_mana",         "e_others",      "e_night_vision",
    "e_guild_member", "e_town_crier", "e_journal",
};
constexpr std::string_view kTitles[] = {
    "the Warrior", "the Mage", "the Ranger", "the Smith",       "the Thief",
    "the Healer",  "the Bard", "the Tamer",  "the Necromancer", "the Paladin",
};
// Filler for the padding at the end of a player's section, where the same tag may appear more than
// once.
constexpr std::string_view kPlayerTags[] = {
    "TAG.LASTLOGIN", "TAG.STRI",          "TAG.STRD",
    "TAG.INTI",      "TAG.INTD",          "TAG.DEXI",
    "TAG.DEXD",      "TAG.HEALINGRESULT", "TAG.NIGHTSIGHT_STATUS",
    "TAG.WEND",      "TAG.QUEST_STAGE",   "TAG.VOTES",
};

// Outlives its section: WriteAccountFile later reads the account and serial, so both files agree
// on who owns which character.
struct Player {
    std::string header;
    std::string name;
    std::string account;
    std::uint64_t serial = 0;
};

// One player section. The seven stats stand within 50 lines of the header and every skill within
// 80, as the reader looks for them; the section is padded to at least 81 lines so that the keys of
// the sections after it (an item's NAME, an animal's skills) never fall into its windows.
void WritePlayer(SaveWriter& out, Random& random, const Player& player) {
    // Taken before the header is written, so the header itself counts as line one in every check
    // below.
    const std::uint64_t start = out.Lines();
    // The upper bound must not exceed tally::kSkillCount, or the loop that picks distinct skills
    // would never end.
    const int skillCount = random.Between(20, 50);
    // The header and the fixed keys take 24 lines, which leaves 81 - 24 = 57 for events and skills
    // together. With 50 skills at most 7 events fit, and 24 + 7 + 50 is exactly 81. With 45 or
    // fewer skills the limit of 12 applies. A new fixed key means lowering the 57.
    const int eventCount = random.Between(1, std::min(12, 57 - skillCount));

    out.Line(player.header);
    out.Key("CREATE", RandomHex(random, 1000, 900000, 5));
    out.Key("SERIAL", Hex(player.serial, 4));
    out.Key("NAME", player.name);
    out.Key("COLOR", RandomHex(random, 0x83ea, 0x8422, 4));
    out.Key("TIMER", 0);
    out.Key("ACCOUNT", player.account);
    out.Key("DEATHS", random.Between(0, 400));
    out.Key("KILLS", random.Between(0, 900));
    out.Key("P", Point(random));
    out.Key("TITLE", random.Pick(kTitles));
    out.Key("DIR", random.Between(0, 7));
    out.Key("OSKIN", RandomHex(random, 0x3ea, 0x422, 3));
    for (int i = 0; i < eventCount; ++i) out.Key("EVENTS", kEvents[static_cast<std::size_t>(i)]);
    out.Key("FLAGS", RandomHex(random, 0, 0xffffff, 8));
    out.Key("HITS", random.Between(1, 125));
    out.Key("STAM", random.Between(1, 125));
    out.Key("MANA", random.Between(0, 125));
    out.Key("FOOD", random.Between(0, 60));
    out.Key("HOME", Point(random));
    out.Key("STR", random.Between(10, 125));
    out.Key("INT", random.Between(10, 125));
    out.Key("DEX", random.Between(10, 125));
    out.Key("KARMA", random.Between(-10000, 10000));
    out.Key("FAME", random.Between(0, 10000));
    // With 12 events the section stands at 24 + 12 = 36 lines here, well inside the 51. The check
    // guards against keys added above later.
    if (out.Lines() - start > kScalarWindow) throw std::logic_error("stats outside their window");

    // A random choice of skills, in the order save files write them.
    std::vector<bool> chosen(tally::kSkillCount, false);
    // A skill that is drawn twice is not counted, so the loop ends with exactly skillCount
    // different ones marked.
    for (int picked = 0; picked < skillCount;) {
        const int k = random.Between(0, tally::kSkillCount - 1);
        if (!chosen[static_cast<std::size_t>(k)]) {
            chosen[static_cast<std::size_t>(k)] = true;
            ++picked;
        }
    }
    for (int k = 0; k < tally::kSkillCount; ++k) {
        if (!chosen[static_cast<std::size_t>(k)]) continue;
        // About one skill in seven is exactly 1000, so equal values turn up often among the
        // players.
        const int value = random.Chance(15) ? 1000 : random.Between(0, 1200);
        out.Key(tally::kSkillList[static_cast<std::size_t>(k)], value);
    }
    // The fullest section reaches 81 lines exactly, which still passes.
    if (out.Lines() - start > kSkillWindow) throw std::logic_error("skills outside their window");

    // Gives 81 to 93 lines. A section with 3 events and 20 skills stands at 47 lines and gets at
    // least 34 tags; one already at 81 may get none.
    const std::uint64_t length = kSkillWindow + static_cast<std::uint64_t>(random.Between(0, 12));
    while (out.Lines() - start < length) {
        out.Key(random.Pick(kPlayerTags), random.Between(0, 99999));
    }
}

// The backpack must stay first, because WriteSaveFile works out its serial from that position.
constexpr std::string_view kWornItems[] = {
    "i_backpack",    "i_bankbox",     "i_hair_ponytail", "i_beard_long",
    "i_shirt_plain", "i_pants_short", "i_shoes_plain",   "i_cape",
    "i_memory",      "i_robe",        "i_cloak",
};
constexpr std::string_view kCarriedItems[] = {
    "i_gold",
    "i_bandage",
    "i_arrow",
    "i_bolt",
    "i_dagger",
    "i_candle",
    "i_book_sm",
    "i_reag_garlic",
    "i_reag_ginseng",
    "i_reag_black_pearl",
    "i_reag_spider_silk",
    "i_reag_mandrake",
    "i_reag_nightshade",
    "i_reag_sulfur_ash",
    "i_reag_blood_moss",
    "i_bottle_red",
    "i_bottle_empty",
    "i_log",
    "i_ingot_iron",
    "i_ore_iron",
    "i_hide",
    "i_cloth",
    "i_spellbook",
    "i_scroll_blank",
    "i_key",
    "i_torch",
    "i_bow",
    "i_sword_viking",
    "i_platemail_chest",
    "i_platemail_arms",
    "i_shield_heater",
    "i_mortar_pestle",
    "i_scissors",
};
constexpr std::string_view kWorldItems[] = {
    "i_chest_wooden", "i_crate",    "i_barrel",    "i_sign",      "i_door_wood",
    "i_plant_fern",   "i_rock",     "i_lamppost",  "i_bed_large", "i_table_wood",
    "i_chair_wood",   "i_forge",    "i_anvil",     "i_spawn",     "i_corpse",
    "i_moongate",     "i_campfire", "i_flowerpot", "i_bookshelf", "i_stool",
};
constexpr std::string_view kCrafters[] = {"Belfast", "Orrin", "Maeve", "Tobias", "Ilsa"};

// An empty container means the item lies in the world; otherwise it holds the serial of the wearer
// or the bag, written just as in that owner's SERIAL line.
void WriteItem(SaveWriter& out, Random& random, std::string_view id, std::uint64_t serial,
               const std::string& container) {
    out.Line("[WORLDITEM " + std::string(id) + "]");
    out.Key("SERIAL", Hex(serial, 8));
    if (random.Chance(20)) {
        const std::string_view crafter = random.Pick(kCrafters);
        // Cuts the two-character "i_" prefix, so every item id needs one: "i_gold" becomes "gold
        // crafted by Orrin". These are NAME lines that do not belong to a player.
        out.Key("NAME", std::string(id.substr(2)) + " crafted by " + std::string(crafter));
    }
    if (random.Chance(35)) out.Key("COLOR", RandomHex(random, 0, 0xfff, 3));
    if (random.Chance(15)) out.Key("DISPID", std::string(id));
    if (random.Chance(20)) out.Key("TIMER", random.Between(0, 900000));
    if (random.Chance(60)) out.Key("ATTR", RandomHex(random, 0, 0x8fff, 2));
    if (random.Chance(30)) out.Key("AMOUNT", random.Between(2, 5000));
    if (random.Chance(40)) out.Key("MORE1", RandomHex(random, 0, 0xffffff, 6));
    if (random.Chance(15)) out.Key("MORE2", RandomHex(random, 0, 0xffff, 4));
    if (random.Chance(10)) out.Key("MOREP", Point(random));
    if (random.Chance(10)) out.Key("LINK", RandomHex(random, 0, 0xffff, 5));
    // A contained item gets a position of two numbers, one in the world gets the three from Point.
    // Only contained items can have a LAYER.
    if (!container.empty()) {
        if (random.Chance(30)) out.Key("LAYER", random.Between(1, 30));
        out.Key("CONT", container);
        out.Key("P", std::to_string(random.Between(40, 150)) + "," +
                         std::to_string(random.Between(60, 150)));
    } else {
        out.Key("P", Point(random));
    }
    if (random.Chance(10)) out.Key("QUALITY", random.Between(1, 200));
    out.Line("");
}

// Each id needs its two-character prefix, which WriteCreature cuts off to form a name: "c_horse"
// becomes "a horse".
constexpr std::string_view kCreatures[] = {
    "c_horse", "c_llama",      "c_orc",     "c_skeleton",  "c_zombie",   "c_dog",        "c_cat",
    "c_bird",  "c_rabbit",     "c_deer",    "c_wolf_grey", "c_ettin",    "c_troll",      "c_ogre",
    "c_lich",  "c_dragon_red", "c_h_guard", "c_h_vendor",  "c_h_banker", "c_bear_brown",
};
constexpr std::string_view kCreatureSkills[] = {
    "Wrestling", "Tactics", "MagicResistance", "Anatomy", "Parrying", "Magery", "Hiding",
};

// A creature or a non-player character: keys much like a player's, but under a header that opens
// no ranked section.
void WriteCreature(SaveWriter& out, Random& random, std::uint64_t serial) {
    const std::string_view id = random.Pick(kCreatures);
    out.Line("[WORLDCHAR " + std::string(id) + "]");
    out.Key("CREATE", RandomHex(random, 1000, 900000, 5));
    out.Key("SERIAL", Hex(serial, 4));
    if (random.Chance(60)) out.Key("NAME", "a " + std::string(id.substr(2)));
    if (random.Chance(40)) out.Key("COLOR", RandomHex(random, 0, 0x8fff, 4));
    out.Key("TIMER", random.Between(0, 5000));
    out.Key("NPC", random.Between(1, 9));
    out.Key("HOME", Point(random));
    out.Key("HOMEDIST", random.Between(5, 30));
    out.Key("DIR", random.Between(0, 7));
    out.Key("FLAGS", RandomHex(random, 0, 0xffff, 6));
    out.Key("ACTION", random.Between(-1, 100));
    out.Key("P", Point(random));
    out.Key("STR", random.Between(10, 900));
    out.Key("INT", random.Between(5, 500));
    out.Key("DEX", random.Between(5, 200));
    out.Key("HITS", random.Between(1, 900));
    out.Key("STAM", random.Between(1, 200));
    out.Key("MANA", random.Between(0, 500));
    out.Key("FOOD", random.Between(0, 60));
    if (random.Chance(50)) out.Key("KARMA", random.Between(-10000, 10000));
    if (random.Chance(50)) out.Key("FAME", random.Between(0, 10000));
    // Each skill is decided separately but in list order, so a creature may have none of them or
    // all seven.
    for (const std::string_view skill : kCreatureSkills) {
        if (random.Chance(60)) out.Key(skill, random.Between(0, 1200));
    }
    out.Line("");
}

// Appends the players to the vector in file order. The target is a floor, not a limit: the last
// section may run past it, and a target smaller than the players and their belongings need is
// simply exceeded.
void WriteSaveFile(const std::filesystem::path& path, std::uint64_t targetBytes, std::uint64_t seed,
                   std::vector<Player>& players) {
    Random random(seed);
    SaveWriter out(path);
    out.Key("TITLE", "World save");
    out.Key("VERSION", "0.56b");
    out.Key("TIME", 281121);
    out.Key("SAVECOUNT", 22);
    out.Line("");

    // Shared by all players of the file, which is what makes the names distinct.
    std::set<std::string> names;
    std::uint64_t itemSerial = 0x40000000;
    // Players and creatures draw from this one counter and items from the other, so neither
    // counter hands out a number twice.
    std::uint64_t charSerial = 0x100;
    // Captures by reference, so world sections advance the same random sequence and serial
    // counters as the players' sections do.
    auto worldSection = [&] {
        if (random.Chance(12)) {
            WriteCreature(out, random, charSerial++);
        } else {
            WriteItem(out, random, random.Pick(kWorldItems), itemSerial++, "");
        }
    };

    for (int i = 0; i < kPlayers; ++i) {
        Player player;
        const int kind = random.Between(1, 100);
        // Out of 100, 1 to 55 is a man, 56 to 90 a woman and 91 to 100 a ghost.
        player.header = kind <= 55   ? "[WORLDCHAR c_man]"
                        : kind <= 90 ? "[WORLDCHAR c_woman]"
                                     : "[WORLDCHAR c_ghost_man]";
        player.name = PlayerName(random, names);
        // The random part can repeat between players; the index after the underscore keeps each
        // account name unique.
        player.account =
            "acct" + std::to_string(random.Between(1, 99999)) + "_" + std::to_string(i);
        player.serial = charSerial++;
        WritePlayer(out, random, player);
        out.Line("");

        // What the character wears, then the backpack's contents.
        const std::string wearer = Hex(player.serial, 4);
        // Read before the loop takes any serial. The backpack is the first worn item and is always
        // written, so it receives exactly this number, and the carried items below can name it as
        // their container.
        const std::uint64_t backpack = itemSerial;
        for (const std::string_view worn : kWornItems) {
            // The backpack skips the chance, and with it the draw. The other worn items are each
            // present half the time.
            if (worn == "i_backpack" || random.Chance(50)) {
                WriteItem(out, random, worn, itemSerial++, wearer);
            }
        }
        const int carried = random.Between(5, 40);
        for (int c = 0; c < carried; ++c) {
            WriteItem(out, random, random.Pick(kCarriedItems), itemSerial++, Hex(backpack, 8));
        }
        // Comes after the last use of the player, since the move empties its strings.
        players.push_back(std::move(player));

        // The rest of the world, spread evenly so the players span the whole file.
        const std::uint64_t upTo = targetBytes * static_cast<std::uint64_t>(i + 1) / kPlayers;
        while (out.Bytes() < upTo) worldSection();
    }
    out.Line("[EOF]");
}

// Needs the vector that WriteSaveFile filled. The numbers are worked out from the serials instead
// of drawn, so no generator is needed and the output follows from the players alone.
void WriteAccountFile(const std::filesystem::path& path, const std::vector<Player>& players) {
    SaveWriter out(path);
    for (const Player& player : players) {
        out.Line("[" + player.account + "]");
        out.Key("PLEVEL", 1);
        out.Key("PRIV", "08");
        out.Key("PASSWORD", "");
        // The first player has serial 0x100, or 256, which gives 256 * 37 = 9472. The remainder
        // keeps later values below 90000.
        out.Key("TOTALCONNECTTIME", static_cast<long long>(player.serial * 37 % 90000));
        out.Key("LASTCONNECTTIME", static_cast<long long>(player.serial % 600));
        // The remainder stays between 0 and 249, so it fits one part of an IPv4 address.
        out.Key("FIRSTIP", "10.0." + std::to_string(player.serial % 250) + ".7");
        // The same width as the character's SERIAL line, so the two can be matched as text.
        out.Key("CHARUID", Hex(player.serial, 4));
        out.Line("");
    }
}

// An empty list still creates the file, because opening it for writing does so even when no line
// follows.
void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    SaveWriter out(path);
    for (const std::string& line : lines) out.Line(line);
}

}  // namespace

// Returns 2 for a wrong number of arguments, 1 for a failure while working and 0 on success.
int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s <directory> <size in MiB> [seed]\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path directory = argv[1];
        // Text without a leading number is read as 0 and is turned away by the check below.
        const std::uint64_t megabytes = std::strtoull(argv[2], nullptr, 10);
        const std::uint64_t seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
        if (megabytes == 0) throw std::runtime_error("the size must be at least 1 MiB");
        // Creates the working directory itself as well, and accepts one that already exists. It
        // has to come first, as opening a file does not create its folder.
        std::filesystem::create_directories(directory / "out");

        std::vector<Player> players;
        // The shift turns MiB into bytes: 3 becomes 3145728. This call must come before the
        // account file, which is built from the players it collects.
        WriteSaveFile(directory / "spherechars.scp", megabytes << 20, seed, players);
        WriteAccountFile(directory / "sphereaccu.scp", players);
        // Saves the server finished long ago: a save changed a moment before a run reads it makes
        // the run wait a second for a writer that may go on with it, which no run here measures.
        const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        // Both writers were closed when their functions returned. Setting the time any earlier
        // would be undone by the writes that follow.
        std::filesystem::last_write_time(directory / "spherechars.scp", longAgo);
        std::filesystem::last_write_time(directory / "sphereaccu.scp", longAgo);

        // The file names here must match the ones used in the calls around this one, and "out/"
        // the folder created above.
        WriteLines(directory / "setup.txt",
                   {"sphereaccu.scp", "spherechars.scp", "html.txt", "0", "out/", "htmlpl.txt",
                    "Benchmark shard, " + std::to_string(megabytes) + " MiB, seed " +
                        std::to_string(seed)});
        // Taken from the shared vocabulary, so a column key added there reaches top.cfg without a
        // change here. The two extra entries come after all of those.
        std::vector<std::string> columns(tally::kColumnKeys.begin(), tally::kColumnKeys.end());
        columns.push_back("SKILL SUM");
        columns.push_back("skill");
        WriteLines(directory / "top.cfg", columns);
        WriteLines(directory / "skill.cfg",
                   std::vector<std::string>(tally::kSkillList.begin(), tally::kSkillList.end()));
        WriteLines(directory / "ignore.txt", {});
        // Both templates stop inside an open table, so a page built from them still needs its rows
        // and closing tags.
        WriteLines(directory / "html.txt",
                   {"<!DOCTYPE html>", "<html><head><meta charset=\"windows-1251\">",
                    "<title>Ranking</title></head>", "<body><h1>Ranking</h1>", "<table>"});
        WriteLines(directory / "htmlpl.txt",
                   {"<!DOCTYPE html>", "<html><head><meta charset=\"windows-1251\">",
                    "<title>Skills</title></head>", "<body><h1>Skills</h1>", "<table>"});
    } catch (const std::exception& error) {
        // Reached by the errors thrown above and by those of the filesystem library. Files already
        // written stay in the directory.
        std::fprintf(stderr, "make_save_dir: %s\n", error.what());
        return 1;
    }
    return 0;
}
