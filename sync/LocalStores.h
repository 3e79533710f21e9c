// The local side of the sync: the todo file and the memo store, seen as keyed items with the
// fields of ItemMapping. Changes are gathered in memory, folded into the file as it is at
// the moment of writing (another writer, the running program, may have changed it), and
// written in one atomic save.
//
// Keys: a todo item is known by its creation time (the n-th item of one creation time gets
// "#n"), as the todo file's own merge knows it; a memo by its day; a reminder task by its ID.
#pragma once

#include "core/IniFile.h"
#include "core/TodoFile.h"
#include "sync/ItemMapping.h"
#include "tasks/TaskItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

class LocalStore
{
public:
    explicit LocalStore(const QString &fileName) : m_file(fileName) {}
    virtual ~LocalStore() = default;
    QString FileName() const { return m_file; }
    // False (with the reason) for a file that cannot be read: nothing is synced then.
    virtual bool Load(QString *error) = 0;
    virtual QList<QPair<QString, SyncFields>> Items() const = 0;
    // When the file last changed: the local side's time in a conflict.
    QDateTime Modified() const;

    // Returns the item's key afterwards (a memo moved to another day changes it).
    virtual QString Update(const QString &key, const SyncFields &fields) = 0;
    virtual void Remove(const QString &key) = 0;
    // Returns a key standing for the new item until Prepare tells its final one.
    virtual QString Add(const SyncFields &fields) = 0;
    bool Changed() const { return m_changed; }

    // The file's new bytes, the changes folded into what the file holds now; `keys` maps
    // every key given out to the item's final key.
    virtual bool Prepare(QByteArray *bytes, QHash<QString, QString> *keys, QString *error) = 0;
    bool Commit(const QByteArray &bytes, QString *error);

protected:
    QString m_file;
    bool m_changed = false;
};

class TodoLocalStore : public LocalStore
{
public:
    explicit TodoLocalStore(const QString &fileName) : LocalStore(fileName) {}
    bool Load(QString *error) override;
    QList<QPair<QString, SyncFields>> Items() const override;
    QString Update(const QString &key, const SyncFields &fields) override;
    void Remove(const QString &key) override;
    QString Add(const SyncFields &fields) override;
    bool Prepare(QByteArray *bytes, QHash<QString, QString> *keys, QString *error) override;

    static SyncFields FieldsOf(const TodoItem &item);
    static void Apply(const SyncFields &fields, TodoItem &item);

private:
    struct Row
    {
        TodoItem item;
        QString key;
        bool removed = false;
    };
    QByteArray m_read; // the file as read
    TodoList m_readItems;
    QList<Row> m_rows;
    int m_added = 0;
};

class MemoLocalStore : public LocalStore
{
public:
    explicit MemoLocalStore(const QString &fileName) : LocalStore(fileName) {}
    bool Load(QString *error) override;
    QList<QPair<QString, SyncFields>> Items() const override;
    QString Update(const QString &key, const SyncFields &fields) override;
    void Remove(const QString &key) override;
    QString Add(const SyncFields &fields) override;
    bool Prepare(QByteArray *bytes, QHash<QString, QString> *keys, QString *error) override;

private:
    QList<QPair<QString, SyncFields>> m_items;
    QHash<QString, QString> m_rawKeys; // day -> the key as the file spells it
    QHash<QString, QString> m_changes; // day -> new text, empty to remove
};

// The reminder tasks of the task file whose schedule is a point in time (once, daily, weekly,
// monthly, yearly, lunar monthly and yearly). Every other task stays out of the sync: it acts on
// this machine only, or its schedule counts from this machine's start, idle time or shutdown.
class ReminderLocalStore : public LocalStore
{
public:
    explicit ReminderLocalStore(const QString &fileName) : LocalStore(fileName) {}
    bool Load(QString *error) override;
    QList<QPair<QString, SyncFields>> Items() const override;
    QString Update(const QString &key, const SyncFields &fields) override;
    void Remove(const QString &key) override;
    QString Add(const SyncFields &fields) override;
    bool Prepare(QByteArray *bytes, QHash<QString, QString> *keys, QString *error) override;

    static bool Syncs(const TaskItem &task);
    static SyncFields FieldsOf(const TaskItem &task);
    // The options of a reminder made the way the task editor makes one.
    static QString DefaultOptions();

private:
    QList<QPair<QString, SyncFields>> m_items; // as read
    QHash<QString, SyncFields> m_updates;
    QSet<QString> m_removed;
    QList<QPair<QString, SyncFields>> m_added;
};
