/*
 * Lays this run's own values over the store beneath: get looks first in an in-memory map, where an
 * entry with no value means removed and gives the default, and only then asks the store beneath.
 * save and remove change the store beneath only for keys named at construction and only where it
 * already holds the key; otherwise they are recorded in the map. App, section and key are
 * case-folded, so names differing only in case share one entry.
 */
#include "ReadingSettingsStore.h"

ReadingSettingsStore::ReadingSettingsStore(std::unique_ptr<SettingsStore> beneath, QSet<QString> writtenThrough)
    : beneath_(std::move(beneath)) {
    for (const QString& key : writtenThrough) writtenThrough_.insert(key.toCaseFolded());
}

ReadingSettingsStore::Name ReadingSettingsStore::nameOf(const QString& app, const QString& section,
                                                        const QString& key) {
    return {app.toCaseFolded(), section.toCaseFolded(), key.toCaseFolded()};
}

QString ReadingSettingsStore::get(const QString& app, const QString& section, const QString& key, const QString& def) {
    if (const auto own = run_.find(nameOf(app, section, key)); own != run_.end()) return own->second.value_or(def);
    return beneath_ ? beneath_->get(app, section, key, def) : def;
}

std::optional<QString> ReadingSettingsStore::heldBeneath(const QString& app, const QString& section,
                                                         const QString& key) const {
    // Getting this default back from the store beneath counts as it holding no value.
    const QString absent = QStringLiteral("\x01");
    if (!beneath_) return std::nullopt;
    const QString held = beneath_->get(app, section, key, absent);
    return held == absent ? std::nullopt : std::optional(held);
}

void ReadingSettingsStore::save(const QString& app, const QString& section, const QString& key, const QString& value) {
    if (const auto held = writesThrough(key) ? heldBeneath(app, section, key) : std::nullopt) {
        // The own entry goes so that get falls through to the store beneath; an unchanged value is
        // not saved again.
        run_.erase(nameOf(app, section, key));
        if (*held != value) beneath_->save(app, section, key, value);
        return;
    }
    run_[nameOf(app, section, key)] = value;
}

void ReadingSettingsStore::remove(const QString& app, const QString& section, const QString& key) {
    if (writesThrough(key) && heldBeneath(app, section, key)) {
        run_.erase(nameOf(app, section, key));
        beneath_->remove(app, section, key);
        return;
    }
    // Kept as an entry with no value so that get returns the default instead of the store
    // beneath's value.
    run_[nameOf(app, section, key)] = std::nullopt;
}

QString ReadingSettingsStore::readProblem(const QString& app) {
    return beneath_ ? beneath_->readProblem(app) : QString();
}

QString ReadingSettingsStore::saveProblem(const QString& app) {
    return beneath_ ? beneath_->saveProblem(app) : QString();
}
