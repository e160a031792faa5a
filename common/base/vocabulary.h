#pragma once

#include <array>
#include <string_view>

namespace tally {

// The 50 skills in their fixed order. A skill's number is its line in skill.cfg, its slot in a
// character's skill values, its place on a character page and its key in the save file.
inline constexpr int kSkillCount = 50;
inline constexpr std::array<std::string_view, kSkillCount> kSkillList = {
    "Alchemy",       "Anatomy",         "AnimalLore",    "ItemID",      "ArmsLore",
    "Parrying",      "Begging",         "Blacksmithing", "Bowcraft",    "Peacemaking",
    "Camping",       "Carpentry",       "Cartography",   "Cooking",     "DetectingHidden",
    "Enticement",    "EvaluatingIntel", "Healing",       "Fishing",     "Forensics",
    "Herding",       "Hiding",          "Provocation",   "Inscription", "LockPicking",
    "Magery",        "MagicResistance", "Tactics",       "Snooping",    "Musicianship",
    "Poisoning",     "Archery",         "SpiritSpeak",   "Stealing",    "Tailoring",
    "Taming",        "TasteID",         "Tinkering",     "Tracking",    "Veterinary",
    "Swordsmanship", "Macefighting",    "Fencing",       "Wrestling",   "Lumberjacking",
    "Mining",        "Meditation",      "Stealth",       "RemoveTrap",  "Necromancy",
};

// The ten columns of the main page, in the order of their lines in top.cfg. The key text is what
// top.cfg holds for a chosen column, the column's heading and what the sort line names.
inline constexpr int kColumnCount = 10;
inline constexpr std::array<std::string_view, kColumnCount> kColumnKeys = {
    "STR", "DEX", "INT", "KARMA", "FAME", "DEATHS", "KILLS", "CHAR", "SKILL SUM", "SKILL GM",
};

// The Russian labels the settings editor shows beside the column boxes, in UTF-8.
inline constexpr std::array<std::string_view, kColumnCount> ColumnLabels = {
    "сила",   "ловкость", "интеллект", "карма",         "известность",
    "смерти", "убийства", "чар",       "сумма скиллов", "число скиллов GM",
};

}  // namespace tally
