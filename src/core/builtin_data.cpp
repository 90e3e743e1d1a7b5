#include "core/builtin_data.h"

#include <string_view>

#include "base/number_text.h"
#include "core/game_state.h"

namespace tickerhouse {

namespace {

// Comma-separated items: 12 credit codes, 336 surnames and the "#" that ends
// them, the ten sectors as name and colour, the nine category names.
constexpr std::string_view kBuiltInData =
    // Credit codes: "TH-412-WORKS".
    "84,72,45,52,49,50,45,87,79,82,75,83,"
    "Abel,Abrahams,Adams,Aday,Albert,Allenson,Allen,Alton,Amar,Anderson,"
    "Andrews,Andrewson,Anova,Atwell,Awford,Ayres,Bain,Baird,Bailey,Baker,Ball,"
    "Barber,Barclay,Barr,Barker,Barnes,Barratt,Barton,Bass,Beard,Beck,"
    "Gladstone,Glover,Beckford,Bennett,Berkley,Berstein,Birch,Bishop,Black,"
    "Blair,Bond,Bowen,Bown,Boyd,Bradbrook,Bradbury,Beeching,Bradford,Brookes,"
    "Brown,Bruce,Bryan,Bullock,Blackwell,Burton,Cage,Campbell,Cant,Carling,"
    "Chamberlain,Christie,Clark,Clarke,Clay,Cleese,Cobbler,Cole,Collier,"
    "Edmonds,Fripp,Collins,Collymore,Connor,Cooper,Corbett,Cowey,Parkes,"
    "Edumndson,Cox,Cradbrook,Craig,Crawford,Crawley,Cray,Crayford,Crown,"
    "Crusher,Curry,Dale,Daley,Davids,Davidson,Davis,Driver,Diamond,Drake,Dawes,"
    "Dawson,Dervish,Dickson,Dillon,Dixon,Doncaster,Draper,Drew,Dublin,Durrant,"
    "Dyer,Earl,Edmunds,Elkins,Elliot,Ellis,Ericson,Everett,Evans,Feist,Fenner,"
    "Findlay,Fletcher,Flowers,Fulkes,Flakewell,Folley,Foreman,Fowler,France,"
    "French,Fry,Fulker,Gable,Harak,Gibson,Giles,Glover,Goldstein,Gooch,Goss,"
    "Gillings,Gurling,Glenn,Gould,Goulding,Goulson,Grant,Gray,Greaves,Gregory,"
    "Gunnery,Hague,Hall,Halliday,Hawes,Hawkings,Hearn,Hendry,Hide,Higgins,"
    "Hinde,Hill,Hinton,Hislop,Howell,Howey,Hughes,Hobbes,Vincent,Hurst,Idle,"
    "Isdell,Jackson,James,Jenkins,Jenkinson,Jewel,Johnson,Jones,Jordan,Kelly,"
    "Kennedy,Knight,Lazenby,Gorvey,Lee,Lennon,Lilley,Louis,Lucas,Legg,Leask,"
    "Leggett,Lovett,Leverett,Lock,Llewellyn,Larwood,Larch,Loft,Main,Major,"
    "Majors,Mannering,Martyn,Maston,Marriner,Marshall,May,McCaffrey,"
    "McCallister,McConnell,McKenzie,McKinlay,McDonald,McNally,Mead,Merton,"
    "Miller,Mitchell,Monk,Moore,Marston,Morgan,Morton,Mullen,Murphy,Nash,"
    "Nicholas,Norwood,Norris,Oakley,O'Brien,O'Connor,O'Halloran,O'Neill,Oxley,"
    "Ongley,Osborne,Pearce,Pearson,Philips,Philips,Piper,Pratchett,Patel,"
    "Pankhurst,Platt,Poole,Power,Price,Prichard,Prior,Pritchett,Pryce,Pullen,"
    "Redbridge,Ramsland,Ramsbottom,Randall,Rawley,Rhodes,Rice,Richards,"
    "Richardson,Richie,Ripley,Roberts,Robertson,Rogers,Rorn,Rowlands,Rush,Roy,"
    "Roycroft,Ravensblood,Salt,Scales,Pardy,Seaman,Seaward,Shaw,Sanders,"
    "Saunders,Stuart,Saward,Slaine,Shearer,Simpson,Sinclair,Slack,Small,Smith,"
    "Stallwood,Stammers,Stribling,Speed,Steinman,Stewart,Sugden,Sullivan,"
    "Taylor,Tailor,Sutherland,Shepherd,Thatcher,Thomas,Thompson,Todd,Townsend,"
    "Uxbridge,Tubb,Tuck,Tucker,Street,Wainwright,Walker,Wallace,Walsh,Ward,"
    "Warren,Walford,Waskett,Watson,Watts,White,Wilkinson,Williams,Wilson,Wise,"
    "Wood,Wright,Vaughan,Yates,Yorke,Young,Smith,"
    "#,"
    "Oil,13,Chemical,12,Electricity,14,Gas,9,Computer,11,Transport,10,Retail,6,Steel,3,"
    "Car,2,Unit Trust,15,"
    "Most money,Least money,Most shares,Highest share price,Longest playing time,"
    "Total players,Average Average Profit,Highest Dividend,"
    "Most profit in one dividend session";

// The next item, blanks next to its commas trimmed.
std::string_view NextItem(BuiltInReader& reader) {
  std::string_view rest = kBuiltInData.substr(reader.position);
  const std::size_t comma = rest.find(',');
  std::string_view item = rest.substr(0, comma);
  reader.position =
      comma == std::string_view::npos ? kBuiltInData.size() : reader.position + comma + 1;
  while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
  while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
  return item;
}

}  // namespace

float ReadDataNumber(BuiltInReader& reader) {
  return TextNumber(NextItem(reader));
}

std::string ReadDataText(BuiltInReader& reader) {
  return std::string(NextItem(reader));
}

void ReadBuiltInData(GameState& state, BuiltInReader& reader) {
  // The test comes before each read, so the terminator is stored (in the entry
  // after the last surname) and counted before the loop ends.
  state.surnameCount = 0;
  while (state.surnames[state.surnameCount] != "#") {
    ++state.surnameCount;
    state.surnames[state.surnameCount] = ReadDataText(reader);
  }
  --state.surnameCount;
  for (int k = 1; k <= kUnitTrustSector; ++k) {
    state.sectors[k].sectorName = ReadDataText(reader);
    state.sectors[k].sectorColour = static_cast<int>(ReadDataNumber(reader));
  }
  for (int k = 1; k <= kCategories; ++k) state.stats.categoryName[k] = ReadDataText(reader);
}

}  // namespace tickerhouse
