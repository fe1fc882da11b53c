// The board's statements, the same for both storages but for how they name their parameters
// (SQLite's ?N, PostgreSQL's $N): each text here uses $N, and SQLite reads $N as a named
// parameter bound by position, which it numbers in the order they first appear. So every
// statement uses its parameters in order, each first appearing before any later one.
#pragma once

namespace board::sql {

inline constexpr char addPlayer[] =
    "INSERT INTO players (name, name_key, key_hash, created_ms) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (name_key) DO NOTHING RETURNING id";
inline constexpr char playerByKeyHash[] = "SELECT id, name, key_hash FROM players WHERE key_hash = $1";
inline constexpr char playerByName[] = "SELECT id, name FROM players WHERE name_key = $1";
inline constexpr char addRun[] =
    "INSERT INTO runs (player_id, mode, pack_row, difficulty, ticks, code, submitted_ms) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id";
inline constexpr char rankOf[] =
    "SELECT COUNT(*) FROM (SELECT player_id, MIN(ticks) AS best FROM runs WHERE pack_row = $1 AND difficulty = $2 "
    "GROUP BY player_id) AS bests WHERE best < $3 AND player_id <> $4";
inline constexpr char top[] =
    "SELECT p.name, r.id, r.ticks FROM runs r JOIN players p ON p.id = r.player_id "
    "WHERE r.pack_row = $1 AND r.difficulty = $2 AND r.id = (SELECT b.id FROM runs b WHERE b.player_id = r.player_id "
    "AND b.pack_row = r.pack_row AND b.difficulty = r.difficulty ORDER BY b.ticks, b.id LIMIT 1) "
    "ORDER BY r.ticks, r.id LIMIT $3";
inline constexpr char packTotals[] =
    "SELECT p.name, SUM(b.best) AS total FROM (SELECT player_id, pack_row, MIN(ticks) AS best FROM runs "
    "WHERE difficulty = $1 AND pack_row BETWEEN $2 AND $3 GROUP BY player_id, pack_row) AS b "
    "JOIN players p ON p.id = b.player_id GROUP BY p.id, p.name HAVING COUNT(*) = $4 ORDER BY total, p.id LIMIT $5";
inline constexpr char runCode[] = "SELECT code FROM runs WHERE id = $1";
inline constexpr char bestsOf[] =
    "SELECT r.pack_row, r.difficulty, r.ticks, r.id FROM runs r WHERE r.player_id = $1 AND r.id = (SELECT b.id "
    "FROM runs b WHERE b.player_id = r.player_id AND b.pack_row = r.pack_row AND b.difficulty = r.difficulty "
    "ORDER BY b.ticks, b.id LIMIT 1) ORDER BY r.difficulty, r.pack_row";

}  // namespace board::sql
