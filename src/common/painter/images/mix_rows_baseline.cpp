#include "common/painter/images/mix_rows_impl.h"

mix_rows::Table mix_rows::make_table_baseline()
{
    return make_table<4>();
}
