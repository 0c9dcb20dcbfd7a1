// Linked before a unit test binary's own code (node). Emscripten's getenv sees only the few
// variables it makes up, not the host's: hand it the host's TMPDIR, which ctest sets to the
// build's own test-tmp, so scratch folders with fixed names (a test's name) never meet those of
// another build testing at once under the shared /tmp.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof process !== 'undefined' && process.env && process.env.TMPDIR) ENV['TMPDIR'] = process.env.TMPDIR;
});
