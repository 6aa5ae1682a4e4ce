#include "UpdateEndpoints.h"

namespace zolva
{

UpdateEndpoints UpdateEndpoints::ofThisBuild()
{
    return { VORN_API_BASE_URL, VORN_MAKER_SITE_URL, VORN_DEFAULT_INSTALLER_URL };
}

} // namespace zolva
