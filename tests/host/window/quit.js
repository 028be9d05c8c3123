// Last step: the page asks the host to quit through the boot module.
await globalThis.jamboreeBoot.hostQuit();
return 'asked';
