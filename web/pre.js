// Runs inside the page's loader, where the file system lives: the page gets
// FS and IDBFS to keep the record files in the browser's storage.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  if (Module['tickerhousePage']) Module['tickerhousePage'].mount(FS, IDBFS, Module);
});
