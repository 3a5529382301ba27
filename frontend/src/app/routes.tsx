/**
 * The page's addresses (URL fragments). Each screen adds its route here
 * when it is built; until then its address falls through to "/".
 */
import { Navigate, Route, Routes, useParams } from "react-router";

/** "/fixed/nps/:id" is the same screen as "/fixed/:id"; the old address leaves no history entry. */
export function NpsDetailRedirect() {
  const { id = "" } = useParams();
  return <Navigate to={`/fixed/${id}`} replace />;
}

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={null} />
      <Route path="/fixed/nps/:id" element={<NpsDetailRedirect />} />
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  );
}
