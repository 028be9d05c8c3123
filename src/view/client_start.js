// The game module's entry: the boot step calls start(handle) with its boot
// handle (cover, audio context, ready, onReveal, onShown). Returns 0 when the
// client started, 1 when it stopped (the message is on the console).
Module['start'] = function (handle) {
  Module['bootHandle'] = handle;
  return Module['_jamboree_start']();
};
