/*
 * Finds or prepares the statement for a text; map entries never move, so open uses stay valid.
 */
#include "server/store/statement_cache.h"

namespace pelora::server {

StatementCache::Use StatementCache::use(std::string_view sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        found = statements_.try_emplace(std::string(sql), db_, sql).first;
    }
    return Use(found->second);
}

}  // namespace pelora::server
