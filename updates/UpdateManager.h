#pragma once

namespace zolva
{

// Placeholder until the update manager lands.
class UpdateManager
{
};

} // namespace zolva
