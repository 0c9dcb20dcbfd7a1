// Keeps the game library non-empty while its subsystems are being written.
namespace rookmarch { void GameLinkAnchor() {} }
