// The end of a game, from the results to the statistics book: the records
// phase between them is the course's, since the save goes with it.
#pragma once

namespace tickerhouse {

struct GameInPlay;

// The results, the records phase, then the tables and the book. Asks after
// the records phase only, so an end of input here (InputEnded) loses
// nothing; g.records says how far it got.
void EndOfGame(GameInPlay& g);

// Enters the game's result into the record files (records_phase), the
// save and the result file removed with them: a game is never both in the
// records and still to be continued. Sets g.records.
void WriteGameRecords(GameInPlay& g);

}  // namespace tickerhouse
