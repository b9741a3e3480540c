-- Who may do what. otkup_owner owns every object of the schema; otkup_clerk is the group of the
-- workstations' logins and holds only what the module's windows use. The superuser (or the
-- owner) only makes or upgrades the schema and loads data.
--
-- Every object is named here: what is not is left to whoever created it (and a test lists it),
-- so an object added later cannot slip in with the rights PUBLIC gets by default.

-- Roles belong to the cluster, not to a database: made once, whichever database comes first.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'otkup_owner') THEN
        CREATE ROLE otkup_owner NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'otkup_clerk') THEN
        CREATE ROLE otkup_clerk NOLOGIN;
    END IF;
END;
$$;

REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO otkup_clerk;

-- Inside definer code the user recorded is the login, not the owner the code runs as.
ALTER TABLE public.otkupm ALTER COLUMN korisnik SET DEFAULT left(session_user::text, 20);
ALTER TABLE public.otkup_obr_rob ALTER COLUMN korisnik SET DEFAULT left(session_user::text, 20);

DO $$
DECLARE
    -- tables the windows write: rows are inserted, changed and deleted, never emptied
    v_pisu text[] := ARRAY[
        'otkupm', 'otkupm1', 'amb_promet', 'otkupm1_palete', 'paleta_sif', 'ambalaza', 'firma', 'sistem',
        'kepu', 'otkup_obr_rob', 'otkup_obr_rob2', 'otkup_obr_rob_palete', 'k_pdvu', 'k_pdvu_temp', 'k_pdvi',
        'obr_rob', 'obr_rob1', 'obr_rob2', 'obr_robi', 'obr_robk', 'roba'];
    -- tables and views the windows only read
    v_citaju text[] := ARRAY[
        'dummy', 'brojaci', 'tip_rj', 'tip_rob', 'rj', 'kom_sif', 'tarife', 'rob_sif', 'kon_plan', 'vrste',
        'opcije', 'odrz_nal', 'vp_kal', 'vp_kal1', 'vp_kalu', 'vp_kalk', 'vp_kalav', 'vp_kal_car', 'fak_rob',
        'fak_rob1', 'fak_usl', 'fak_usl1', 'komit', 'kn_pis', 'kn_pisusl',
        'amb_kol_po_komitentu', 'amb_rasporedjeno', 'otvorene_palete', 'palete_kolicina', 'palete_kolicina_dan', 'palete_sum_amb',
        'rob_sif_prepodne', 'rob_sif_poslepodne', 'vp_kalk_group'];
    -- tables only triggers write: no clerk reads or writes them but through a view
    v_okidaci_pisu text[] := ARRAY['otvorene_palete_zbir', 'palete_dan_zbir'];
    -- sequences the windows draw row ids and pallet codes from (nextval only); the document
    -- counters named in brojaci are drawn only through f_sledeci
    v_sekvence text[] := ARRAY[
        'otkupm_auto_id_seq', 'otkupm1_auto_id_seq', 'amb_promet_auto_id_seq', 'otkupm1_palete_auto_id_seq',
        'otkup_obr_rob_auto_id_seq', 'otkup_obr_rob2_auto_id_seq', 'otkup_obr_rob_palete_auto_id_seq',
        'paleta_sif_broj_seq', 'k_pdvu_auto_id_seq', 'k_pdvu_temp_auto_id_seq', 'k_pdvi_auto_id_seq',
        'roba_auto_id_seq', 'kepu_auto_id_seq'];
    -- row ids of tables no window writes
    v_sekvence_vlasnika text[] := ARRAY[
        'vp_kal1_auto_id_seq', 'vp_kalu_auto_id_seq', 'vp_kalk_auto_id_seq', 'vp_kalav_auto_id_seq',
        'vp_kal_car_auto_id_seq', 'fak_rob1_auto_id_seq', 'fak_usl1_auto_id_seq', 'komit_auto_id_seq',
        'kn_pisusl_auto_id_seq'];
    -- functions the module calls (every overload of the name)
    v_zove text[] := ARRAY[
        'f_sledeci', 'create_sif_pal', 'iif', 'f_otkupm_knjiz', 'otkup_broj_obrade_slobodan', 'otkupm_red_zakljucan',
        'otkupm_zakljucaj_stavku', 'otkup_redovi_kao_procitani'];
    -- of those, the ones that run as the owner: each does one step a clerk may not do by itself
    -- (f_sledeci creates a counter and moves it past typed numbers) or that reads through
    -- functions of the rules
    v_kao_vlasnik text[] := ARRAY['f_sledeci', 'otkup_broj_obrade_slobodan', 'otkupm_red_zakljucan'];
    -- trigger functions: they run as the owner, so that what they write (the open-pallet sums,
    -- rows that follow a new key) needs no clerk right
    v_okidaci text[] := ARRAY[
        'dummy_ostaje', 'sistem_ostaje', 'paleta_sif_roba_iz_rasporeda_naredbe', 'otkup_obr_rob_novi_kljuc',
        'otkup_zaglavlje_cuvar', 'otkup_stavka_cuvar', 'otkup_promet_cuvar', 'otkup_praznjenje_cuvar',
        'otkupm_kljuc_cuvar', 'otkupm_novi_kljuc', 'otkupm_brisanje', 'otkup_obr_rob_kljuc_cuvar',
        'otkup_obr_rob_brisanje', 'otkupm1_palete_provera', 'otvorene_palete_zbir_rasporedi',
        'otvorene_palete_zbir_registar', 'palete_dan_zbir_rasporedi', 'otkup_promet_kljuc_dokumenta',
        'otkupm_broj_zauzet'];
    -- called only by the functions above, or by the owner after a load
    v_unutrasnje text[] := ARRAY[
        'otkup_odbij_proknjizen', 'otkup_odbij_bez_dokumenta', 'otkup_odbij_broj', 'otkupm_status',
        'otkup_obr_rob_status', 'otkupm_zakljucan', 'otkup_obr_rob_zakljucan', 'otkupm_ostaci',
        'obr_rob_ima_redove', 'otkup_drzi_broj_obrade', 'otvorene_palete_zbir_preracunaj',
        'otvorene_palete_zbir_obnovi', 'otkup_odbij_promenjen'];
    v_ime text;
    v_f regprocedure;
BEGIN
    FOREACH v_ime IN ARRAY v_pisu || v_citaju || v_okidaci_pisu LOOP
        EXECUTE format('ALTER TABLE public.%I OWNER TO otkup_owner', v_ime);
        EXECUTE format('REVOKE ALL ON public.%I FROM PUBLIC, otkup_clerk', v_ime);
    END LOOP;
    FOREACH v_ime IN ARRAY v_pisu LOOP
        EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON public.%I TO otkup_clerk', v_ime);
    END LOOP;
    FOREACH v_ime IN ARRAY v_citaju LOOP
        EXECUTE format('GRANT SELECT ON public.%I TO otkup_clerk', v_ime);
    END LOOP;

    FOREACH v_ime IN ARRAY v_sekvence || v_sekvence_vlasnika
                           || ARRAY(SELECT b.sekvenca FROM public.brojaci b ORDER BY b.sekvenca) LOOP
        EXECUTE format('ALTER SEQUENCE public.%I OWNER TO otkup_owner', v_ime);
        EXECUTE format('REVOKE ALL ON SEQUENCE public.%I FROM PUBLIC, otkup_clerk', v_ime);
    END LOOP;
    FOREACH v_ime IN ARRAY v_sekvence LOOP
        EXECUTE format('GRANT USAGE ON SEQUENCE public.%I TO otkup_clerk', v_ime);
    END LOOP;

    FOR v_f, v_ime IN
        SELECT p.oid::regprocedure, p.proname FROM pg_catalog.pg_proc p
         WHERE p.pronamespace = 'public'::regnamespace
           AND p.proname = ANY (v_zove || v_okidaci || v_unutrasnje)
    LOOP
        EXECUTE format('ALTER FUNCTION %s OWNER TO otkup_owner', v_f);
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC, otkup_clerk', v_f);
        IF v_ime = ANY (v_zove) THEN
            EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO otkup_clerk', v_f);
        END IF;
        IF v_ime = ANY (v_kao_vlasnik || v_okidaci) THEN
            EXECUTE format('ALTER FUNCTION %s SECURITY DEFINER SET search_path = public, pg_temp', v_f);
        END IF;
    END LOOP;
END;
$$;
