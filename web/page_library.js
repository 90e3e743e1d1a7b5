// The page loader's stand-ins for library calls the game never makes, each
// smaller than emscripten's own: the C++ library refers to them only for
// its date and time facets, which the game does not use (its calendar
// reads the date with localtime).
mergeInto(LibraryManager.library, {
  strftime__sig: 'iiiii',
  strftime: function(s, maxsize, format, tm) {
    return 0;
  },
  strftime_l__sig: 'iiiiii',
  strftime_l: function(s, maxsize, format, tm, locale) {
    return 0;
  },
});
