#include "transport/account_table.h"

