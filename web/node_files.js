// The Node loader's fsync: the record files are the machine's own there
// (NODERAWFS), so fsync is the real one. The stock version asks the mount to
// sync, and NODERAWFS files have no mount.
mergeInto(LibraryManager.library, {
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    var stream = SYSCALLS.getStreamFromFD(fd);
    try {
      fs.fsyncSync(stream.nfd);
    } catch (e) {
      return {{{ cDefine('EIO') }}};
    }
    return 0;
  },
});
