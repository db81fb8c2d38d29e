/*
 * Writes and reads rows of the mail table through cached statements. A row is waiting while its
 * accepted_at is NULL: post inserts it that way, and markAccepted fills the column in once. Those
 * two leave their Transaction parameter unused, so the caller has to hold one open on the same
 * connection and commit it for the change to last. Both reads build their Mail in readMail.
 */
#include "server/store/mail_store.h"

#include <limits>

#include "server/store/sqlite_statement.h"

namespace pelora::server {

namespace {

// Both queries share this list because readMail picks columns by position; a column moved here
// must move there too.
#define PELORA_MAIL_COLUMNS                                                                  \
    "SELECT mail_id, recipient_id, sender_id, kind, amount, text, accepted_at IS NULL FROM " \
    "mail "
constexpr const char* kWaitingFor =
    PELORA_MAIL_COLUMNS "WHERE recipient_id = ?1 AND accepted_at IS NULL ORDER BY mail_id LIMIT ?2";
constexpr const char* kFind = PELORA_MAIL_COLUMNS "WHERE mail_id = ?1";
#undef PELORA_MAIL_COLUMNS

Mail readMail(const SqliteStatement& row) {
    Mail mail;
    mail.mailId = static_cast<std::int32_t>(row.columnInt(0));
    mail.recipientId = static_cast<std::uint32_t>(row.columnInt(1));
    mail.senderId = static_cast<std::uint32_t>(row.columnInt(2));
    mail.kind = static_cast<std::int32_t>(row.columnInt(3));
    mail.amount = row.columnInt(4);
    mail.text = row.columnBytes(5);
    // Column 6 is the test accepted_at IS NULL, which SQLite returns as 1 or 0.
    mail.waiting = row.columnInt(6) != 0;
    return mail;
}

}  // namespace

MailStore::MailStore(sqlite3* db, StatementCache& statements, const Clock& clock)
    : db_(db), statements_(statements), clock_(clock) {}

std::int32_t MailStore::post(Transaction&, const NewMail& mail) {
    auto insert = statements_.use(
        "INSERT INTO mail (recipient_id, sender_id, kind, amount, text, sent_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert->bind(1, static_cast<std::int64_t>(mail.recipientId))
        .bind(2, static_cast<std::int64_t>(mail.senderId))
        .bind(3, mail.kind)
        .bind(4, mail.amount)
        .bindBytes(5, mail.text)
        .bind(6, unixSeconds(clock_));
    // Broken constraints come back as a result instead of an exception: an amount of 0 fails CHECK
    // (amount > 0) and ends up here.
    if (insert->execute() != SQLITE_DONE) {
        throw StoreError("a mail could not be written");
    }
    // The rowid belongs to the connection's latest insert, so it must be read before anything else
    // inserts.
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    // The row is already inserted at this point; it disappears when the caller's transaction rolls
    // back.
    if (id <= 0 || id > std::numeric_limits<std::int32_t>::max()) {
        throw StoreError("the mail ids have run out");
    }
    return static_cast<std::int32_t>(id);
}

std::vector<Mail> MailStore::waitingFor(std::uint32_t recipientId, std::size_t max) {
    auto query = statements_.use(kWaitingFor);
    query->bind(1, static_cast<std::int64_t>(recipientId)).bind(2, static_cast<std::int64_t>(max));
    std::vector<Mail> mails;
    while (query->step()) {
        mails.push_back(readMail(*query));
    }
    return mails;
}

std::optional<Mail> MailStore::find(std::int32_t mailId) {
    auto query = statements_.use(kFind);
    query->bind(1, mailId);
    if (!query->step()) {
        return std::nullopt;
    }
    return readMail(*query);
}

bool MailStore::markAccepted(Transaction&, std::int32_t mailId) {
    auto update = statements_.use(
        "UPDATE mail SET accepted_at = ?1 WHERE mail_id = ?2 AND accepted_at IS NULL");
    update->bind(1, unixSeconds(clock_)).bind(2, mailId);
    if (update->execute() != SQLITE_DONE) {
        throw StoreError("a mail could not be marked accepted");
    }
    // An unknown id and a mail accepted earlier both match no row, so both give false.
    return sqlite3_changes(db_) == 1;
}

}  // namespace pelora::server
