#pragma once

class Database;

// Creates and upgrades the schema by numbered steps, each in its own
// transaction, recorded in schema_migrations. Safe to run from several servers
// at once against one PostgreSQL database (they queue on an advisory lock).
// Gives back the number of steps applied now.
int runMigrations(Database &database);
// The highest step this build knows.
int latestSchemaVersion();
