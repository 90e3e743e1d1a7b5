// The saves offered at start-up: the question, the list of several saves,
// the choice of a new game, and a save that cannot be read set aside.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "flow/saved_game.h"
#include "support/saved_games.h"

namespace tickerhouse {

namespace {

class SaveOffer : public SaveFolderTest {};

}  // namespace

TEST_F(SaveOffer, AutosaveThenResumeFromTheFile) {
  TestGame t(true, 7);
  MakeAwkwardGame(t);
  AutosaveGame(t.game);
  // Written atomically: only the save, the index file of its 600 days and
  // its game's lock stand in the folder.
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{"TICKR4.SAV", "TICKR4.SAV.idx", "TICKR4.SAV.lock"}));
  EndRun(t);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"TICKR4.SAV", "TICKR4.SAV.idx"}));

  TestGame u(true, 1);
  u.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(u.game, ResumeChoice::kResume));
  ExpectSameSave(t.game, u.game);
  EXPECT_EQ(u.con().screen.colour, 26);
  EXPECT_EQ(NextDraws(u, 20), NextDraws(t, 20));
  EXPECT_EQ(ScreenText(u.con().screen), std::string(24, '\n'));  // kResume asks nothing
}

TEST_F(SaveOffer, RemoveSavedGame) {
  TestGame t(true, 7);
  MakeSmallGame(t);
  AutosaveGame(t.game);
  ASSERT_TRUE(Exists(folder.File("TICKR4.SAV")));
  RemoveSavedGame(t.game);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"TICKR4.SAV.lock"});
  RemoveSavedGame(t.game);  // nothing there: nothing happens
  EndRun(t);
  EXPECT_TRUE(folder.Names().empty());
  EXPECT_FALSE(OfferSavedGame(t.game, ResumeChoice::kAsk));
}

TEST_F(SaveOffer, NoSaveShowsNothing) {
  for (ResumeChoice choice : {ResumeChoice::kAsk, ResumeChoice::kResume, ResumeChoice::kNew}) {
    TestGame t(true, 7);
    t.game.dataDir = folder.path;
    PrintText(t.con(), "untouched");
    EXPECT_FALSE(OfferSavedGame(t.game, choice));
    EXPECT_EQ(RowText(t.con().screen, 1).substr(0, 9), "untouched");
    EXPECT_TRUE(t.keyboard.Empty());
  }
}

struct QuestionCase {
  std::vector<std::string> answers;
  bool resumed;
  int promptRows;  // rows with the yes/no prompt
};

void PrintTo(const QuestionCase& c, std::ostream* os) {
  *os << c.answers.size() << " answers";
}

class ContinueQuestion : public SaveFolderTest, public testing::WithParamInterface<QuestionCase> {};

TEST_P(ContinueQuestion, AsksUntilYesOrNo) {
  const QuestionCase& c = GetParam();
  TestGame saved(true, 7);
  MakeSmallGame(saved);
  saved.state().day = 8;
  saved.state().indexHistory.assign(9, 5000);
  AutosaveGame(saved.game);
  EndRun(saved);

  TestGame t(true, 7);
  t.game.dataDir = folder.path;
  for (const auto& a : c.answers) t.keyboard.AddLine(a);
  const std::string draws = t.real->StateText();
  EXPECT_EQ(OfferSavedGame(t.game, ResumeChoice::kAsk), c.resumed);
  EXPECT_TRUE(t.keyboard.Empty());

  const Screen& screen = t.con().screen;
  EXPECT_EQ(RowText(screen, 1).substr(0, 40), "A game saved on day 9 can be continued. ");
  EXPECT_EQ(CellColour(screen, 1, 1), 7);
  for (int row = 2; row < 2 + c.promptRows; ++row) {
    EXPECT_EQ(RowText(screen, row).substr(0, 18), "Yes (Y) or No (N) ") << row;
    EXPECT_EQ(CellColour(screen, row, 1), 7);
  }
  EXPECT_EQ(RowText(screen, 2 + c.promptRows), std::string(80, ' '));
  if (c.resumed) {
    EXPECT_EQ(t.state().day, 8);
    EXPECT_EQ(t.state().players[2].playerName, "Bob, Jr");
  } else {
    // The new game starts from a fresh state and an untouched generator; the
    // save stays until the new game's first day replaces it.
    EXPECT_EQ(t.state().day, 0);
    EXPECT_EQ(t.state().numPlayers, 0);
    EXPECT_EQ(t.real->StateText(), draws);
  }
  // Either way the game now holds the save it will write.
  EXPECT_EQ(t.game.save.name, "TICKR4.SAV");
  EXPECT_EQ(folder.Names(), kSaveHeld);
}

INSTANTIATE_TEST_SUITE_P(SaveOffer, ContinueQuestion,
                         testing::Values(QuestionCase{{"Y"}, true, 1},
                                         QuestionCase{{"N"}, false, 1},
                                         QuestionCase{{"y", "", "yes", "Y"}, true, 4},
                                         QuestionCase{{"no", "N"}, false, 2}));

TEST_F(SaveOffer, NewChoiceLeavesAGoodSaveAlone) {
  TestGame saved(true, 7);
  MakeSmallGame(saved);
  AutosaveGame(saved.game);
  const std::string bytes = GetBytes(folder.File("TICKR4.SAV"));

  TestGame t(true, 7);
  t.game.dataDir = folder.path;
  EXPECT_FALSE(OfferSavedGame(t.game, ResumeChoice::kNew));
  EXPECT_EQ(ScreenText(t.con().screen), std::string(24, '\n'));
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV")), bytes);
  EXPECT_EQ(t.state().numPlayers, 0);
}

TEST_F(SaveOffer, BadSaveThatCannotBeRenamedSaysSo) {
  PutBytes(folder.File("TICKR4.SAV"), "junk");
  TestGame t(true, 7);
  t.game.dataDir = folder.path;
  NoRenames faulty;
  t.game.store = &faulty;
  t.Lines({""});
  EXPECT_FALSE(OfferSavedGame(t.game, ResumeChoice::kAsk));
  EXPECT_EQ(MessageRows(t.con().screen),
            "The saved game could not be read (not a saved game) nor renamed (Permission "
            "denied).");
  EXPECT_EQ(RowText(t.con().screen, 2).substr(0, 10), "denied).  ");  // broken between words
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV")), "junk");
}

TEST_F(SaveOffer, FolderInThePlaceOfTheSaveIsSetAside) {
  std::filesystem::create_directory(folder.File("TICKR4.SAV"));
  TestGame t(true, 7);
  t.game.dataDir = folder.path;
  t.Lines({""});
  EXPECT_FALSE(OfferSavedGame(t.game, ResumeChoice::kResume));
  EXPECT_EQ(RowText(t.con().screen, 1).substr(0, 52),
            "The saved game could not be read (not a plain file);");
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("TICKR4.SAV.bad")));
}

namespace {

struct ListCase {
  const char* name;
  ResumeChoice choice;
  std::vector<std::string> answers;
  const char* continued;  // the first player of the game continued, "" for a new game
  const char* saveName;   // the save the game then holds
};

void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.name;
}

// Saves of four games in one folder: Ann's (day 5), Cy's (day 9) and Di's
// (day 13) games have ended, Ed's still runs. Ann's save is the newest, then
// Di's, then Cy's.
class SeveralSaves : public SaveFolderTest, public testing::WithParamInterface<ListCase> {
 protected:
  TestGame games[4] = {TestGame(true, 7), TestGame(true, 7), TestGame(true, 7), TestGame(true, 7)};
  void SetUp() override {
    const char* names[] = {"Ann", "Cy", "Di", "Ed"};
    for (int i = 0; i < 4; ++i) {
      TestGame& t = games[i];
      MakeSmallGame(t);
      t.state().players[1].playerName = names[i];
      t.state().day = 4 + 4 * i;
      t.state().indexHistory.assign(static_cast<std::size_t>(t.state().day) + 1, 5000);
      AutosaveGame(t.game);
    }
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(folder.File("TICKR4.SAV"), now);
    std::filesystem::last_write_time(folder.File("TICKR4-2.SAV"), now - std::chrono::hours(2));
    std::filesystem::last_write_time(folder.File("TICKR4-3.SAV"), now - std::chrono::hours(1));
    for (int i = 0; i < 3; ++i) EndRun(games[i]);
  }
};

}  // namespace

TEST_P(SeveralSaves, AreListedAndOneOrANewGameChosen) {
  const ListCase& c = GetParam();
  TestGame t(true, 7);
  t.game.dataDir = folder.path;
  for (const std::string& a : c.answers) t.keyboard.AddLine(a);
  EXPECT_EQ(OfferSavedGame(t.game, c.choice), std::string(c.continued) != "");
  EXPECT_TRUE(t.keyboard.Empty());
  EXPECT_EQ(t.state().players[1].playerName, c.continued);
  EXPECT_EQ(t.game.save.name, c.saveName);
  if (c.choice == ResumeChoice::kAsk) {
    const Screen& screen = t.con().screen;
    EXPECT_EQ(RowText(screen, 1).substr(0, 35), "Saved games that can be continued: ");
    // Newest first, each with the day it goes on with and its players; the
    // game still running is not among them.
    EXPECT_EQ(RowText(screen, 3).substr(0, 24), "  1 . Day 5: Ann, Bob, J");
    EXPECT_EQ(RowText(screen, 4).substr(0, 24), "  2 . Day 13: Di, Bob, J");
    EXPECT_EQ(RowText(screen, 5).substr(0, 24), "  3 . Day 9: Cy, Bob, Jr");
    EXPECT_EQ(RowText(screen, 7).substr(0, 47), "Continue which game (1-3) or 0 for a new game: ");
  }
  // Every save but the one continued stays for later.
  for (const char* name : {"TICKR4.SAV", "TICKR4-2.SAV", "TICKR4-3.SAV", "TICKR4-4.SAV"}) {
    EXPECT_TRUE(Exists(folder.File(name))) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    SaveOffer, SeveralSaves,
    testing::Values(
        ListCase{"First", ResumeChoice::kAsk, {"1"}, "Ann", "TICKR4.SAV"},
        ListCase{"Last", ResumeChoice::kAsk, {"3"}, "Cy", "TICKR4-2.SAV"},
        ListCase{"AskedAgain", ResumeChoice::kAsk, {"4", "", "-1", "2"}, "Di", "TICKR4-3.SAV"},
        ListCase{"NewGame", ResumeChoice::kAsk, {"0"}, "", "TICKR4-5.SAV"},
        ListCase{"ResumeTakesTheNewest", ResumeChoice::kResume, {}, "Ann", "TICKR4.SAV"},
        ListCase{"NewAsksNothing", ResumeChoice::kNew, {}, "", "TICKR4-5.SAV"}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

namespace {

// The real file system, where a hand damages the save after it was first
// read: between the offer and the players' answer.
struct DamagedAfterTheOffer : FaultyStore {
  std::string save;
  int reads = 0;
  DamagedAfterTheOffer() {
    fault = [this](std::string_view op, const std::string& path) {
      if (op == "open" && path == save && ++reads == 2) {
        std::string bytes = GetBytes(save);
        bytes[bytes.find("player 1 money ") + 15] ^= 1;
        PutBytes(save, bytes);
      }
      return Status::OK();
    };
  }
};

// The files of a folder that does not exist, kept in another: only what
// goes through the store finds them.
struct MovedFolder : FaultyStore {
  MovedFolder(std::string seen, std::string real) {
    mapPath = [seen, real](const std::string& path) {
      return path.rfind(seen, 0) == 0 ? real + path.substr(seen.size()) : path;
    };
  }
};

}  // namespace

TEST_F(SaveOffer, SaveDamagedAfterItWasOfferedIsKeptAsideAndANewGameStarts) {
  TestGame saved(true, 7);
  MakeSmallGame(saved);
  AutosaveGame(saved.game);
  EndRun(saved);
  TestGame t(true, 7);
  t.game.dataDir = folder.path;
  DamagedAfterTheOffer ops;
  ops.save = folder.File("TICKR4.SAV");
  t.game.store = &ops;
  t.Lines({"Y", ""});
  EXPECT_FALSE(OfferSavedGame(t.game, ResumeChoice::kAsk));
  EXPECT_TRUE(t.keyboard.Empty());
  EXPECT_EQ(MessageRows(t.con().screen),
            "The saved game could not be read (the checksum does not match); it was kept as "
            "TICKR4.SAV.bad.");
  EXPECT_EQ(t.state().numPlayers, 0);
  // The new game has a name of its own, not the damaged one's.
  AutosaveGame(t.game);
  EndRun(t);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"TICKR4.SAV", "TICKR4.SAV.bad"}));
  EXPECT_NE(GetBytes(folder.File("TICKR4.SAV")), GetBytes(folder.File("TICKR4.SAV.bad")));
}

TEST_F(SaveOffer, SavesAreReadAndWrittenThroughTheFileSeam) {
  // Offered, read with its index file, continued and saved again, all in a
  // folder that only the seam knows.
  TestGame t(true, 7);
  MakeAwkwardGame(t);
  AutosaveGame(t.game);
  EndRun(t);
  ASSERT_EQ(folder.Names(), (std::vector<std::string>{"TICKR4.SAV", "TICKR4.SAV.idx"}));
  const std::string seen = "/no/such/folder";
  MovedFolder moved(seen, folder.path);
  TestGame u(true, 1);
  u.game.dataDir = seen;
  u.game.store = &moved;
  u.Lines({"Y"});
  ASSERT_TRUE(OfferSavedGame(u.game, ResumeChoice::kAsk));
  ExpectSameSave(t.game, u.game);
  NextDay(u.state());
  AutosaveGame(u.game);
  EndRun(u);

  TestGame v(true, 1);
  v.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(v.game, ResumeChoice::kResume));
  ExpectSameSave(u.game, v.game);
  EXPECT_EQ(v.state().day, 600);
}

}  // namespace tickerhouse
