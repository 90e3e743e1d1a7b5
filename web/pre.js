// Runs inside the page's loader, where the file system lives: the page gets
// FS and IDBFS to keep the record files in the browser's storage, and holds
// the start of the game until they are read in.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  if (!Module['tickerhousePage']) return;
  Module['tickerhousePage'].mount(FS, IDBFS, {
    hold: addRunDependency,
    release: removeRunDependency,
  });
});
