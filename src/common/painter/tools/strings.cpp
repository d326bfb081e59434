#include "common/painter/tools/strings.h"

#include "parameters/parameter_id_name.h"

namespace {

using Ids = StringsParameterIds::Enum;

} // namespace

Strings::Strings()
{
    Parameters<Ids>& p = mStringsParameters;
    p.AddParameter(Ids::MOUSE_FOLLOW_MODE,
                   new ParameterEnumTarget<StringsMouseFollowMode::Enum>(&mMouseFollowMode, Ids::MOUSE_FOLLOW_MODE,
                                                                         parameter_id_name(Ids::MOUSE_FOLLOW_MODE),
                                                                         StringsMouseFollowMode::FREE));
    p.AddParameter(Ids::PART_NUM, new ParameterInt(&mPartNum, Ids::PART_NUM, parameter_id_name(Ids::PART_NUM), 1, 300, 100));
    p.AddParameter(Ids::MASS_1, new ParameterFloat(&mMass1, Ids::MASS_1, parameter_id_name(Ids::MASS_1), 0.0f, 250.0f, 50.0f));
    p.AddParameter(Ids::MASS_2, new ParameterFloat(&mMass2, Ids::MASS_2, parameter_id_name(Ids::MASS_2), 0.001f, 4.0f, 1.0f));
    p.AddParameter(Ids::RANDD, new ParameterFloat(&mRandd, Ids::RANDD, parameter_id_name(Ids::RANDD), 0.0f, 100.0f, 0.0f));
    p.AddParameter(Ids::SLOW_1, new ParameterFloat(&mSlow1, Ids::SLOW_1, parameter_id_name(Ids::SLOW_1), 0.1f, 0.97f, 0.9f));
    p.AddParameter(Ids::NORM_LEN,
                   new ParameterFloat(&mNormLen, Ids::NORM_LEN, parameter_id_name(Ids::NORM_LEN), 0.0f, 2.5f, 1.0f));
    // These two run backwards: the larger bound comes first, and stays first.
    p.AddParameter(Ids::VEL_INF, new ParameterFloat(&mVelInf, Ids::VEL_INF, parameter_id_name(Ids::VEL_INF), 1.0f, 0.002f, 0.2f));
    p.AddParameter(Ids::DIST_Z, new ParameterFloat(&mDistZ, Ids::DIST_Z, parameter_id_name(Ids::DIST_Z), 300.0f, 0.0f, 90.0f));
}
