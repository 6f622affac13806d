// The one call of the C library that the browser cannot serve: starting another program. Only
// the video export starts one (the encoder), and the page never asks for a video; were it asked,
// the export would end with its own message about the encoder.
mergeInto(LibraryManager.library, {
  posix_spawnp: function () {
    return 52;  // ENOSYS
  },
});
