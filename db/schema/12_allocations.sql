-- Allocations of crates to pallets: always a real pallet, a count that is a number and not negative.

-- Checked when an allocation is written or its pallet or count changes, not by a foreign key:
-- the register may delete a pallet whatever allocations name it, and the purchase line must
-- still rewrite the weights of such an allocation. Rows stored before the check stay as they
-- are until one of those columns is changed.
CREATE FUNCTION public.otkupm1_palete_provera() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    IF TG_OP = 'UPDATE' AND NEW.sif_pal IS NOT DISTINCT FROM OLD.sif_pal
       AND NEW.kol_amb IS NOT DISTINCT FROM OLD.kol_amb THEN
        RETURN NEW;
    END IF;
    IF NEW.sif_pal IS NULL OR btrim(NEW.sif_pal) = '' THEN
        RAISE EXCEPTION 'Paleta nije upisana!' USING ERRCODE = 'check_violation';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM paleta_sif WHERE sif_pal = NEW.sif_pal) THEN
        RAISE EXCEPTION 'Paleta % ne postoji!', NEW.sif_pal USING ERRCODE = 'foreign_key_violation';
    END IF;
    IF NEW.kol_amb IS NULL THEN
        RAISE EXCEPTION 'Količina ambalaže nije upisana!' USING ERRCODE = 'check_violation';
    END IF;
    IF NEW.kol_amb < 0 OR NEW.kol_amb = 'NaN' THEN
        RAISE EXCEPTION 'Količina ambalaže ne može biti manja od 0!' USING ERRCODE = 'check_violation';
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER otkupm1_palete_provera
    BEFORE INSERT OR UPDATE OF sif_pal, kol_amb ON public.otkupm1_palete
    FOR EACH ROW EXECUTE FUNCTION public.otkupm1_palete_provera();
