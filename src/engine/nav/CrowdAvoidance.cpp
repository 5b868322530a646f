#include "engine/nav/CrowdAvoidance.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

namespace engine {

void setUpAvoidance(dtCrowd& crowd) {
  // On the way: three rounds of refining the sampled velocity instead of Detour's five.
  dtObstacleAvoidanceParams onTheWay = *crowd.getObstacleAvoidanceParams(kCloseAvoidance);
  onTheWay.adaptiveDepth = 3;
  crowd.setObstacleAvoidanceParams(kOnTheWayAvoidance, &onTheWay);
}

// An agent with nothing near it (no other agent and no wall in its query range) walks its next
// step at its desired velocity, without the avoidance query: with nothing to avoid, the query
// only picks the sample nearest that velocity, which costs the most of the crowd's step and sets
// a lone agent a little off its line. Once something is near, the next step avoids again; the
// crowd finds neighbours and walls afresh every step, so one that has just come into range waits
// a single step (1/60 s) for it.
//
// An agent on its way samples its velocity more coarsely, which costs 40 % less: walking between
// others, the coarser choice steers round them as well (the crowd-tracks tool's figures and
// pictures). The fine samples are for the rest. Slowing down to stop, or standing, an agent needs
// the samples near zero velocity: with the coarse ones, one jostled by its neighbours kept
// stepping to and fro. Setting off among others, the coarse ones held some back at half the pace
// of the rest.
void chooseAvoidance(dtCrowd& crowd) {
  for (int i = 0; i < crowd.getAgentCount(); ++i) {
    dtCrowdAgent* a = crowd.getEditableAgent(i);
    if (!a->active) continue;
    if (a->nneis > 0 || a->boundary.getSegmentCount() > 0)
      a->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    else
      a->params.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
    const bool onItsWay = a->targetState != DT_CROWDAGENT_TARGET_NONE &&
                          a->targetState != DT_CROWDAGENT_TARGET_FAILED &&
                          a->targetState != DT_CROWDAGENT_TARGET_VELOCITY &&
                          dtVdist2DSqr(a->npos, a->targetPos) > kCloseSteering * kCloseSteering;
    const float cruise = kCruising * a->params.maxSpeed;
    const bool cruising = dtVlenSqr(a->vel) >= cruise * cruise;
    a->params.obstacleAvoidanceType = onItsWay && cruising ? kOnTheWayAvoidance : kCloseAvoidance;
  }
}

}  // namespace engine
