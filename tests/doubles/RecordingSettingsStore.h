#pragma once
#include <QStringList>

#include "tests/doubles/MemorySettingsStore.h"

// Test double: remembered values in memory that also keep the order of the writes.
struct RecordingSettingsStore : MemorySettingsStore {
    QStringList written;
    void save(const QString& app, const QString& section, const QString& key, const QString& value) override {
        written << key;
        MemorySettingsStore::save(app, section, key, value);
    }
};
