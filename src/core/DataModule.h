#pragma once
// The library's data module: the one connection "Data_Base" that every query of the
// module runs on, the session parameters the host handed over, and the active language.

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>

namespace zelta {

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* parent = nullptr);
    ~TDataModule_Library() override;

    /// Makes the host's open connection the library's: same session, same transaction.
    /// Adopting never takes ownership; detach() only forgets it.
    void adopt(const QSqlDatabase& hostConnection);
    void detach();
    bool connected() const;

    /// Closes every dataset on the connection (they listen to datasetsClosing), then the
    /// connection itself (an adopted one is only forgotten).
    void close();

    /// Opens a connection of the library's own from the parameter list and runs the
    /// after-connect step on it.  "SERVER NAME" is the database: a folder of the
    /// embedded database or a PostgreSQL URL.
    void open();
    void Database1AfterConnect();

    QSqlDatabase Database1() const { return database_; }

    /// Session parameters, "NAME=value" lines.  value() answers the first line with the name.
    QStringList Params;
    QString param(const QString& name) const;

    /// Active language: 1 Portuguese, 2 Spanish, 3 English.
    int activeLanguage() const { return language_; }
    void setActiveLanguage(int language);

    /// The installation setting for the role of the after-connect step.
    static QString roleName();
    static QString rolePassword();

signals:
    void datasetsClosing();
    void languageChanged(int language);

private:
    QSqlDatabase database_;
    bool own_ = false;
    int language_ = 1;
};

/// The global data module, created at load and freed by LibExit.
extern TDataModule_Library* DataModule_Library;

/// The library's connection; throws Error when the library is not connected.
QSqlDatabase Data_Base();

/// True when the connection runs on PostgreSQL (false: the embedded SQLite database).
bool isPostgres(const QSqlDatabase& db);

} // namespace zelta
