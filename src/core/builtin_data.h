// The fixed data the game carries: the credit codes, the surnames, the
// sectors with their colours and the statistics category names.
#pragma once

#include <array>
#include <string_view>

#include "base/palette.h"

namespace tickerhouse {

// Holds constant tables that are compiled into the program, and declares the one function that
// copies three of them into a game's state. The arrays count from 0 while the state counts from 1,
// so ReadBuiltInData stores array entry k - 1 as state entry k and leaves entry 0 as it was.
// Static assertions beside that function tie the sizes to the state's limits: 336 surnames leave
// entry 337 of 340 free for the end mark. A new state needs that call before a surname or a sector
// colour is looked up, because until then they are empty or zero.
struct GameState;

// The credit line's code: "TH-412-WORKS", one character code each.
inline constexpr std::array<int, 12> kCreditCodes = {84, 72, 45, 52, 49, 50,
                                                     45, 87, 79, 82, 75, 83};

// The surnames new companies are named after, in the order the draws index
// them (entry 1 first); a saved game holds their count.
inline constexpr std::array<std::string_view, 336> kSurnames = {
    "Abel",        "Abrahams",  "Adams",      "Aday",      "Albert",      "Allenson",
    "Allen",       "Alton",     "Amar",       "Anderson",  "Andrews",     "Andrewson",
    "Anova",       "Atwell",    "Awford",     "Ayres",     "Bain",        "Baird",
    "Bailey",      "Baker",     "Ball",       "Barber",    "Barclay",     "Barr",
    "Barker",      "Barnes",    "Barratt",    "Barton",    "Bass",        "Beard",
    "Beck",        "Gladstone", "Glover",     "Beckford",  "Bennett",     "Berkley",
    "Berstein",    "Birch",     "Bishop",     "Black",     "Blair",       "Bond",
    "Bowen",       "Bown",      "Boyd",       "Bradbrook", "Bradbury",    "Beeching",
    "Bradford",    "Brookes",   "Brown",      "Bruce",     "Bryan",       "Bullock",
    "Blackwell",   "Burton",    "Cage",       "Campbell",  "Cant",        "Carling",
    "Chamberlain", "Christie",  "Clark",      "Clarke",    "Clay",        "Cleese",
    "Cobbler",     "Cole",      "Collier",    "Edmonds",   "Fripp",       "Collins",
    "Collymore",   "Connor",    "Cooper",     "Corbett",   "Cowey",       "Parkes",
    "Edumndson",   "Cox",       "Cradbrook",  "Craig",     "Crawford",    "Crawley",
    "Cray",        "Crayford",  "Crown",      "Crusher",   "Curry",       "Dale",
    "Daley",       "Davids",    "Davidson",   "Davis",     "Driver",      "Diamond",
    "Drake",       "Dawes",     "Dawson",     "Dervish",   "Dickson",     "Dillon",
    "Dixon",       "Doncaster", "Draper",     "Drew",      "Dublin",      "Durrant",
    "Dyer",        "Earl",      "Edmunds",    "Elkins",    "Elliot",      "Ellis",
    "Ericson",     "Everett",   "Evans",      "Feist",     "Fenner",      "Findlay",
    "Fletcher",    "Flowers",   "Fulkes",     "Flakewell", "Folley",      "Foreman",
    "Fowler",      "France",    "French",     "Fry",       "Fulker",      "Gable",
    "Harak",       "Gibson",    "Giles",      "Glover",    "Goldstein",   "Gooch",
    "Goss",        "Gillings",  "Gurling",    "Glenn",     "Gould",       "Goulding",
    "Goulson",     "Grant",     "Gray",       "Greaves",   "Gregory",     "Gunnery",
    "Hague",       "Hall",      "Halliday",   "Hawes",     "Hawkings",    "Hearn",
    "Hendry",      "Hide",      "Higgins",    "Hinde",     "Hill",        "Hinton",
    "Hislop",      "Howell",    "Howey",      "Hughes",    "Hobbes",      "Vincent",
    "Hurst",       "Idle",      "Isdell",     "Jackson",   "James",       "Jenkins",
    "Jenkinson",   "Jewel",     "Johnson",    "Jones",     "Jordan",      "Kelly",
    "Kennedy",     "Knight",    "Lazenby",    "Gorvey",    "Lee",         "Lennon",
    "Lilley",      "Louis",     "Lucas",      "Legg",      "Leask",       "Leggett",
    "Lovett",      "Leverett",  "Lock",       "Llewellyn", "Larwood",     "Larch",
    "Loft",        "Main",      "Major",      "Majors",    "Mannering",   "Martyn",
    "Maston",      "Marriner",  "Marshall",   "May",       "McCaffrey",   "McCallister",
    "McConnell",   "McKenzie",  "McKinlay",   "McDonald",  "McNally",     "Mead",
    "Merton",      "Miller",    "Mitchell",   "Monk",      "Moore",       "Marston",
    "Morgan",      "Morton",    "Mullen",     "Murphy",    "Nash",        "Nicholas",
    "Norwood",     "Norris",    "Oakley",     "O'Brien",   "O'Connor",    "O'Halloran",
    "O'Neill",     "Oxley",     "Ongley",     "Osborne",   "Pearce",      "Pearson",
    "Philips",     "Philips",   "Piper",      "Pratchett", "Patel",       "Pankhurst",
    "Platt",       "Poole",     "Power",      "Price",     "Prichard",    "Prior",
    "Pritchett",   "Pryce",     "Pullen",     "Redbridge", "Ramsland",    "Ramsbottom",
    "Randall",     "Rawley",    "Rhodes",     "Rice",      "Richards",    "Richardson",
    "Richie",      "Ripley",    "Roberts",    "Robertson", "Rogers",      "Rorn",
    "Rowlands",    "Rush",      "Roy",        "Roycroft",  "Ravensblood", "Salt",
    "Scales",      "Pardy",     "Seaman",     "Seaward",   "Shaw",        "Sanders",
    "Saunders",    "Stuart",    "Saward",     "Slaine",    "Shearer",     "Simpson",
    "Sinclair",    "Slack",     "Small",      "Smith",     "Stallwood",   "Stammers",
    "Stribling",   "Speed",     "Steinman",   "Stewart",   "Sugden",      "Sullivan",
    "Taylor",      "Tailor",    "Sutherland", "Shepherd",  "Thatcher",    "Thomas",
    "Thompson",    "Todd",      "Townsend",   "Uxbridge",  "Tubb",        "Tuck",
    "Tucker",      "Street",    "Wainwright", "Walker",    "Wallace",     "Walsh",
    "Ward",        "Warren",    "Walford",    "Waskett",   "Watson",      "Watts",
    "White",       "Wilkinson", "Williams",   "Wilson",    "Wise",        "Wood",
    "Wright",      "Vaughan",   "Yates",      "Yorke",     "Young",       "Smith",
};

// One row of kSectors, without a number of its own: the row's position gives it. ReadBuiltInData
// copies row 0, Oil, to sector 1 and row 9, Unit Trust, to sector 10, which has to stay equal to
// kUnitTrustSector. A share slot keeps just the sector number, so swapping two rows gives existing
// slots another name and colour. The first nine rows are the company sectors and the unit trusts'
// row has to stay last; a new row needs the state's sector count raised with it, or the static
// assertion on the size stops the build.
struct SectorData {
  // A view onto a string literal, which lasts as long as the program, so the row owns no text and
  // the table can be constexpr. A view of a temporary string would dangle. The state keeps a
  // std::string, so ReadBuiltInData makes a copy there, and changing that copy leaves this table
  // as it is.
  std::string_view name;
  // A screen colour from base/palette.h, held as a plain int. SlotColour reads it back from the
  // state through the slot's sector number: a slot in sector 3, Electricity, gets kYellow. Sector
  // 0, meaning no sector, has no row here and keeps the 0 that a fresh state gives it.
  int colour;
};

// Sectors 1 to 10; the last is the unit trusts'.
inline constexpr std::array<SectorData, 10> kSectors = {{
    {"Oil", kLightMagenta},
    {"Chemical", kLightRed},
    {"Electricity", kYellow},
    {"Gas", kLightBlue},
    {"Computer", kLightCyan},
    {"Transport", kLightGreen},
    {"Retail", kBrown},
    {"Steel", kCyan},
    {"Car", kGreen},
    {"Unit Trust", kWhite},
}};

// The statistics book's categories 1 to 9, as its screen names them.
inline constexpr std::array<std::string_view, 9> kCategoryNames = {
    "Most money",
    "Least money",
    "Most shares",
    "Highest share price",
    "Longest playing time",
    "Total players",
    "Average Average Profit",
    "Highest Dividend",
    "Most profit in one dividend session",
};

// Puts the surnames, the sectors and the category names into the state.
void ReadBuiltInData(GameState& state);

}  // namespace tickerhouse
